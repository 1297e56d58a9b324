# The desktop player: Dear ImGui with its two SDL2 backends, the GUI and
# platform libraries, and the executables `quarnel` and `quarnel-dev`.

find_package(SDL2 REQUIRED)
# A static-only SDL2 (the Windows build) names its library SDL2::SDL2-static.
if(NOT TARGET SDL2::SDL2 AND TARGET SDL2::SDL2-static)
  add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()

# --- Dear ImGui ---------------------------------------------------------------
# Default: Debian's libimgui-dev (1.86), whose library lacks the backends; they
# are compiled here from the sources the package ships. With IMGUI_DIR set, the
# whole library and its SDL2 backends come from that Dear ImGui source tree.
if(IMGUI_DIR)
  file(GLOB IMGUI_CORE_SOURCES ${IMGUI_DIR}/imgui*.cpp)
  add_library(quarnel_imgui STATIC
    ${IMGUI_CORE_SOURCES}
    ${IMGUI_DIR}/backends/imgui_impl_sdl2.cpp
    ${IMGUI_DIR}/backends/imgui_impl_sdlrenderer2.cpp)
  target_include_directories(quarnel_imgui PUBLIC ${IMGUI_DIR} ${IMGUI_DIR}/backends)
  target_link_libraries(quarnel_imgui PUBLIC SDL2::SDL2)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
  set(IMGUI_BACKEND_DIR /usr/share/doc/libimgui-dev/examples/backends CACHE PATH
      "Where Debian's libimgui-dev keeps the backend sources")
  find_path(IMGUI_BACKEND_HEADERS imgui_impl_sdl.h PATHS ${IMGUI_INCLUDE_DIRS} PATH_SUFFIXES backends REQUIRED)
  add_library(quarnel_imgui STATIC
    ${IMGUI_BACKEND_DIR}/imgui_impl_sdl.cpp
    ${IMGUI_BACKEND_DIR}/imgui_impl_sdlrenderer.cpp)
  target_include_directories(quarnel_imgui PUBLIC ${IMGUI_BACKEND_HEADERS})
  target_link_libraries(quarnel_imgui PUBLIC PkgConfig::IMGUI SDL2::SDL2)
endif()

# --- SDL-free presentation arithmetic (also linked by the tests) ---------------
add_library(quarnel_present STATIC platform/display/present_math.cpp platform/display/window_geometry.cpp)
target_include_directories(quarnel_present PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(quarnel_present PRIVATE ${QUARNEL_WARNINGS})

# --- GUI (ImGui side) and platform ----------------------------------------------
# The menu bar and its windows (gui/menus/) and the windows below draw with
# ImGui; the settings store (gui/settings/) has none and lives in quarnel_models.
file(GLOB GUI_IMGUI_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/gui/menus/menu_gui*.cpp)
list(APPEND GUI_IMGUI_SOURCES
  ${PROJECT_SOURCE_DIR}/gui/controller_settings/menu_gui_controller.cpp
  ${PROJECT_SOURCE_DIR}/gui/debug/debug_window.cpp
  ${PROJECT_SOURCE_DIR}/gui/linked/linked_window.cpp
  ${PROJECT_SOURCE_DIR}/gui/linked/linked_clipboard.cpp
  ${PROJECT_SOURCE_DIR}/gui/open_rom/open_rom_window.cpp)
# The SDL side of platform/ is platform/sdl/ (platform_sdl*.cpp and the ImGui
# backend glue); the SDL-free folders beside it build into libraries of their own.
file(GLOB PLATFORM_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/sdl/*.cpp)
list(APPEND PLATFORM_SOURCES ${PROJECT_SOURCE_DIR}/platform/extra_items/extra_items_sdl.cpp
     ${PROJECT_SOURCE_DIR}/gui/controller_settings/rebind.cpp)
# The item editors' windows (their models are in quarnel_models).
list(APPEND GUI_IMGUI_SOURCES ${PROJECT_SOURCE_DIR}/gui/editors/seasons_editor_window.cpp
  ${PROJECT_SOURCE_DIR}/gui/editors/ages_editor_window.cpp)
# The asset viewer's window; its plain half is the quarnel_assets library.
list(APPEND GUI_IMGUI_SOURCES ${PROJECT_SOURCE_DIR}/gui/asset_viewer/asset_viewer.cpp
     ${PROJECT_SOURCE_DIR}/gui/asset_viewer/asset_viewer_audio_tab.cpp)

# The window icon: the 64-pixel PNG of the player's icon as bytes in the program.
set(WINDOW_ICON_PNG ${PROJECT_SOURCE_DIR}/packaging/icons/quarnel-64.png)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WINDOW_ICON_PNG})
file(READ ${WINDOW_ICON_PNG} icon_hex HEX)
string(REGEX REPLACE "(..)" "0x\\1," icon_bytes "${icon_hex}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/window_icon_png.cpp CONTENT
  "#include <cstddef>\nextern const unsigned char WINDOW_ICON_PNG[] = {@icon_bytes@};\nextern const size_t WINDOW_ICON_PNG_SIZE = sizeof WINDOW_ICON_PNG;\n"
  @ONLY)
list(APPEND PLATFORM_SOURCES ${CMAKE_BINARY_DIR}/generated/window_icon_png.cpp)

add_library(quarnel_frontend STATIC ${GUI_IMGUI_SOURCES} ${PLATFORM_SOURCES})

# The GUI's larger text sizes are drawn with a TrueType font built into the
# player (assembled in as data, outside link-time optimisation); without the
# file the bundled pixel font is scaled by whole factors.
set(QUARNEL_GUI_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH
    "TrueType font for the GUI's larger text sizes (Debian's fonts-dejavu-core)")
if(EXISTS "${QUARNEL_GUI_FONT}")
  set_source_files_properties(${PROJECT_SOURCE_DIR}/platform/sdl/gui_font.cpp PROPERTIES
    COMPILE_DEFINITIONS "QUARNEL_GUI_FONT_FILE=\"${QUARNEL_GUI_FONT}\""
    COMPILE_OPTIONS -fno-lto
    OBJECT_DEPENDS "${QUARNEL_GUI_FONT}")
else()
  message(WARNING "GUI font ${QUARNEL_GUI_FONT} not found (install fonts-dejavu-core): large GUI text will be "
                  "the pixel font scaled up")
endif()
target_include_directories(quarnel_frontend PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quarnel_frontend PUBLIC quarnel_models quarnel_assets quarnel_platform_model quarnel_snapshot
                      quarnel_present quarnel_rewind quarnel_run_ahead quarnel_screenshot quarnel_imgui SDL2::SDL2)
target_compile_options(quarnel_frontend PRIVATE ${QUARNEL_WARNINGS})

# --- Executables -------------------------------------------------------------------
add_executable(quarnel app/quarnel_main.cpp)
target_link_libraries(quarnel PRIVATE quarnel_frontend)
target_compile_options(quarnel PRIVATE ${QUARNEL_WARNINGS})

# Runs the same front end on any ROM image with a cartridge header (free test
# ROMs, homebrew); never installed.
add_executable(quarnel-dev app/quarnel_main.cpp)
target_link_libraries(quarnel-dev PRIVATE quarnel_frontend)
target_compile_definitions(quarnel-dev PRIVATE QUARNEL_DEV_BUILD=1)
target_compile_options(quarnel-dev PRIVATE ${QUARNEL_WARNINGS})

# On Windows SDL2main supplies the entry point (main for the console, WinMain
# for a windowed program) and hands main() its arguments as UTF-8. The
# release player is a windowed program: started from Explorer it opens no
# console, and tells of refusals in message boxes.
if(WIN32)
  foreach(player quarnel quarnel-dev)
    target_link_libraries(${player} PRIVATE SDL2::SDL2main)
    target_sources(${player} PRIVATE ${PROJECT_SOURCE_DIR}/packaging/windows/quarnel.rc)
  endforeach()
  set_target_properties(quarnel PROPERTIES WIN32_EXECUTABLE ON)
endif()
