# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the POSIX
# thread model, for std::thread). ZELKOR_WINDOWS_PREFIX names the folder
# that tools/packaging/build-windows.sh installed the cross-built libraries into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZELKOR_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZELKOR_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELKOR_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELKOR_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZELKOR_MINGW} ${ZELKOR_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZELKOR_WINDOWS_PREFIX)
if(ZELKOR_WINDOWS_PREFIX)
  # pkg-config reads only the cross-built libraries and MinGW zlib.
  set(ENV{PKG_CONFIG_LIBDIR} "${ZELKOR_WINDOWS_PREFIX}/lib/pkgconfig:${ZELKOR_WINDOWS_PREFIX}/share/pkgconfig:/usr/${ZELKOR_MINGW}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
# Programs of the build (the tests among them) run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
