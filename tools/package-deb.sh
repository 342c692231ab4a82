#!/usr/bin/env bash
# Installs what is missing, builds the project into build/ and makes the
# game's Debian package from it: dist/zelkor-chess_<version>_<architecture>.deb,
# whose path it prints.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh >&2
bash tools/build.sh >&2
# cpack stages the install in build/package; only the .deb goes to dist/.
rm -rf build/package
cpack -G DEB --config build/CPackConfig.cmake -B "$PWD/build/package" >&2
debs=(build/package/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "error: cpack made no single .deb in build/package" >&2
  exit 1
fi
mkdir -p dist
mv -f "${debs[0]}" dist/
echo "$PWD/dist/$(basename "${debs[0]}")"
