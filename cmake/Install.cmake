# `cmake --install`: the release player and gbsecret, the desktop entry, the
# icon, the AppStream metainfo, the man pages and the notices, in the usual
# places under the prefix; and the Debian package of the same tree
# (`cpack -G DEB` in the build directory). The installed player keeps its
# saves in the per-user data folder, never under the prefix.

include(GNUInstallDirs)
# Installing and packaging take what is built (`cmake --build` first); they
# never start a build of every test themselves.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(QUARNEL_APP_ID org.quarnel.Quarnel)
set(PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# Man pages carry the version and are installed compressed, as Debian does.
set(man_pages gbsecret)
if(QUARNEL_PLAYER)
  list(APPEND man_pages quarnel)
endif()
set(man_files)
foreach(page IN LISTS man_pages)
  configure_file(${PACKAGING_DIR}/man/${page}.6 ${CMAKE_BINARY_DIR}/man/${page}.6 @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.6.gz
    COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/man/${page}.6
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.6)
  list(APPEND man_files ${CMAKE_BINARY_DIR}/man/${page}.6.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_files})

install(TARGETS gbsecret RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${man_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES LICENSE THIRD_PARTY_NOTICES.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(QUARNEL_PLAYER)
  install(TARGETS quarnel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PACKAGING_DIR}/${QUARNEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PACKAGING_DIR}/${QUARNEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${PACKAGING_DIR}/icons/quarnel-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${QUARNEL_APP_ID}.png)
  endforeach()
  install(FILES ${PACKAGING_DIR}/icons/quarnel.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${QUARNEL_APP_ID}.svg)
endif()

# --- The Debian package -----------------------------------------------------------
# Its dependencies come from the binaries (dpkg-shlibdeps, Debian dpkg-dev).
# The desktop database and the icon cache are refreshed by the triggers of
# Debian's own packages; removing the package leaves every user's folder alone.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarnel)
set(CPACK_PACKAGE_VENDOR "The Quarnel Portable developers")
set(CPACK_PACKAGE_CONTACT "The Quarnel Portable developers <developers@quarnel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Game Boy Color player for your own copy of Oracle of Seasons")
set(CPACK_PACKAGE_DESCRIPTION
  "Quarnel Portable plays the USA release of Oracle of Seasons from your own ROM
image (no game data is included). It runs the game's code instruction by
instruction in its own Game Boy Color emulation core, with sound, keyboard and
game controller input, save states, rewind, an item editor and a tool for the
games' linked-game and ring secrets (gbsecret).")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
