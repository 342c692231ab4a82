#!/usr/bin/env bash
# Regenerates the game's content under data/: the piece images, every other
# picture, the fonts, the splash, then packs zelkor.dat (every record
# encrypted under the game's password) beside zelkor.def; the same again at
# twice the detail in data/2x; then the two
# music themes and the eight sound effects. The output is the
# same on every run; the result is committed, so building the game never
# needs this.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/install-deps.sh
cmake -S . -B build -DZELKOR_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)" --target zelkor-artgen zelkor-pack zelkor-musicgen
build/tools/content/artgen/zelkor-artgen pieces data --threads "$(nproc)"
build/tools/content/artgen/zelkor-artgen content data
build/tools/content/pack/zelkor-pack create data/zelkor.dat data/content.manifest --iv-seed zelkor-content
build/tools/content/pack/zelkor-pack verify data/zelkor.dat
# The double-detail set, for large displays: the same at twice the pixels,
# in data/2x (its own archive and description).
build/tools/content/artgen/zelkor-artgen pieces data/2x --scale 2 --threads "$(nproc)"
build/tools/content/artgen/zelkor-artgen content data/2x --scale 2
(cd data/2x && ../../build/tools/content/pack/zelkor-pack create zelkor.dat content.manifest --iv-seed zelkor-content)
build/tools/content/pack/zelkor-pack verify data/2x/zelkor.dat
build/tools/content/musicgen/zelkor-musicgen data
# The Windows program's icon: the 256 x 256 icon picture as the one entry
# of an .ico file, stored as PNG.
python3 - <<'PY'
import struct
png = open("data/zelkor-chess.png", "rb").read()
header = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(png), 22)
open("data/zelkor-chess.ico", "wb").write(header + png)
PY
