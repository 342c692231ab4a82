# The game as a Debian package: `cpack -G DEB` in the build folder makes
# zelkor-chess_<version>_<architecture>.deb from the install rules beside
# this file, under /usr. Its Depends line is what dpkg-shlibdeps finds the
# program linked against.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelkor-chess)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(ZELKOR_DEB_MAINTAINER "Zelkor Chess maintainers <maintainers@users.noreply.c-seed-8b2f0ebf.example>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${ZELKOR_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZELKOR_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess against the computer on a painted board")
set(CPACK_PACKAGE_DESCRIPTION
"Zelkor Chess is a single-player chess game: you play standard chess
against a built-in computer opponent on a painted perspective board (a
castle or a town), with an optional flat classic board, a title screen,
help, options, clocks, music and sound effects, windowed or full screen.
The computer plays at six levels, from Beginner to Master, or at a
fixed depth; zelkor-uci brings its engine to UCI chess programs.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not linked but opened at run time by SDL and libepoxy for the OpenGL
# context; it brings the Mesa drivers along. dpkg-shlibdeps adds the rest.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libgl1)
# libepoxy also opens libEGL, when there is one, to tell what kind of
# context is current; the game does without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libegl1)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# CPack installs with DESTDIR set to its staging folder and the prefix
# /usr, so the desktop entry written at install time names
# /usr/bin/zelkor-chess (the package test checks it).
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The program without its debugging information, and the folders 755
# whatever the umask of whoever packs.
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
