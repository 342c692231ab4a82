#!/usr/bin/env bash
# Installs what is missing and makes the game's Debian package,
# dist/zelkor-chess_<version>_<architecture>.deb, whose path it prints: the
# two programs the package holds (and what they are made of) are built in
# build-deb/, with Debian's hardening flags (dpkg-buildflags), the tests
# and the other tools left out; cpack packs what the install rules put
# under /usr.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/install-deps.sh >&2
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELKOR_WERROR=ON -DZELKOR_TESTS=OFF \
  -DZELKOR_HARDEN=ON -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >&2
cmake --build build-deb -j"$(nproc)" --target zelkor-chess zelkor-uci zelkor-review >&2
# cpack stages the install in build-deb/package; only the .deb goes to dist/.
rm -rf build-deb/package
cpack -G DEB --config build-deb/CPackConfig.cmake -B "$PWD/build-deb/package" >&2
debs=(build-deb/package/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "error: cpack made no single .deb in build-deb/package" >&2
  exit 1
fi
mkdir -p dist
mv -f "${debs[0]}" dist/
echo "$PWD/dist/$(basename "${debs[0]}")"
