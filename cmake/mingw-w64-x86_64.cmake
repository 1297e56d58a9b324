# Cross-building for 64-bit Windows with Debian's MinGW-w64 compilers (the
# POSIX thread model, so std::thread and std::mutex work), linking everything
# statically: the programs then need no DLL beside them.
#
# QUARNEL_WINDOWS_PREFIX names the folder the dependencies were installed in
# (scripts/build-windows.sh builds it); only that folder and the compiler's
# own are searched for libraries and headers, never the build machine's.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)
set(CMAKE_AR ${MINGW_TRIPLE}-gcc-ar-posix)
set(CMAKE_RANLIB ${MINGW_TRIPLE}-gcc-ranlib-posix)

# Try-compiles see the same variable.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUARNEL_WINDOWS_PREFIX)
if(NOT QUARNEL_WINDOWS_PREFIX AND DEFINED ENV{QUARNEL_WINDOWS_PREFIX})
  set(QUARNEL_WINDOWS_PREFIX $ENV{QUARNEL_WINDOWS_PREFIX})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE} ${QUARNEL_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the dependencies' files, and with --static lists
# what a static library needs in turn (libpng needs zlib, SDL2 the Windows
# system libraries).
if(QUARNEL_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${QUARNEL_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(PKG_CONFIG_ARGN --static)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
