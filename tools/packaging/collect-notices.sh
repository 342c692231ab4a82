#!/usr/bin/env bash
# Writes THIRD-PARTY-NOTICES.txt at the project's root: the copyright and
# licence notices of what the game's packages carry or are drawn with, as
# Debian's packages of those works state them (each source package's
# debian/copyright, installed with its binary packages under
# /usr/share/doc), followed by the full text of every licence those
# notices refer to in /usr/share/common-licenses, which a Windows machine
# does not have. The Windows installer, the zip and the Debian package all
# carry the file. Run it again when a library is added or Debian's
# notices change; the result is committed.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/install-deps.sh all >&2

# Title | Debian source package | binary package whose doc folder holds
# its copyright | what of it the game's packages carry.
works=(
  "SDL2|libsdl2|libsdl2-2.0-0|Windows: SDL2.dll. Linux: the system's libSDL2-2.0.so.0."
  "libepoxy|libepoxy|libepoxy0|Windows: libepoxy-0.dll. Linux: the system's libepoxy.so.0."
  "mpg123|mpg123|libmpg123-0|Windows: libmpg123-0.dll. Linux: the system's libmpg123.so.0."
  "Expat|expat|libexpat1|Windows: libexpat-1.dll. Linux: the system's libexpat.so.1."
  "libjpeg-turbo|libjpeg-turbo|libjpeg62-turbo|Windows: libjpeg-62.dll. Linux: the system's libjpeg.so.62."
  "libpng|libpng1.6|libpng16-16|Neither package carries it: the tools that made the game's pictures read and wrote them with it."
  "FreeType|freetype|libfreetype6|Neither package carries it: the tools that made the game's pictures drew their letters with it."
  "OpenSSL (libcrypto)|openssl|libssl3|Windows: libcrypto-3-x64.dll. Linux: the system's libcrypto.so.3."
  "zlib|zlib|zlib1g|Linux: the system's libz.so.1."
  "zlib for MinGW-w64|libz-mingw-w64|libz-mingw-w64|Windows: zlib1.dll."
  "GCC runtime: libstdc++ and libgcc (MinGW-w64)|gcc-mingw-w64|gcc-mingw-w64-base|Windows: libstdc++-6.dll, libgcc_s_seh-1.dll. Linux: the system's libstdc++.so.6 and libgcc_s.so.1, from the same sources."
  "MinGW-w64 runtime and winpthreads|mingw-w64|mingw-w64-common|Windows: libwinpthread-1.dll and the startup code linked into zelkor-chess.exe and zelkor-uci.exe."
  "EB Garamond (font)|fonts-ebgaramond|fonts-ebgaramond|Both: the menu's letters and the logo in zelkor.dat are drawn from EB Garamond 12 Bold."
  "DejaVu fonts|fonts-dejavu|fonts-dejavu-core|Both: the other letters in zelkor.dat and the launcher's letters are drawn from DejaVu Sans and DejaVu Serif."
)

# What the game ships that no Debian package holds: title | where it comes
# from and under what terms | the notice that came with it, in this
# repository | what of it the game's packages carry.
shipped=(
  "Opening names (lichess-org/chess-openings)|https://github.com/lichess-org/chess-openings (commit 51b886249b9e); public domain, and CC0 1.0 (https://creativecommons.org/publicdomain/zero/1.0/) insofar as the collection is copyrightable|data/openings/SOURCE.md|Both: openings/a.tsv .. e.tsv beside the game's content, unchanged, the names of the openings."
)

out=THIRD-PARTY-NOTICES.txt
tmp="$(mktemp)"
trap 'rm -f "$tmp"' EXIT
rule() { printf '%s\n' "==============================================================================="; }
{
  echo "Zelkor Chess: third-party notices"
  echo
  echo "Zelkor Chess itself is under the MIT licence (LICENSE, Copyright (c) 2026"
  echo "the Zelkor Chess developers). The Windows installer and zip carry the"
  echo "libraries below as DLLs, built from Debian's source packages; the Debian"
  echo "package runs with the same libraries as Debian installs them. The game's"
  echo "pictures carry letters drawn from the fonts below. Both packages carry"
  echo "the names of the openings last below, which no Debian package holds."
  echo
  echo "Each notice below is the copyright file of the Debian source package named,"
  echo "as Debian ships it (the openings' names: the notice that came with them);"
  echo "the licences they refer to by a path under /usr/share/common-licenses"
  echo "follow in full at the end."
  echo
  n=0
  for work in "${works[@]}" "${shipped[@]}"; do
    IFS='|' read -r title _ <<< "$work"
    n=$((n + 1))
    echo "  $n. $title"
  done
  echo
  n=0
  for work in "${works[@]}"; do
    IFS='|' read -r title source binary carried <<< "$work"
    n=$((n + 1))
    file="/usr/share/doc/$binary/copyright"
    [ -f "$file" ] || { echo "error: $file is missing (package $binary)" >&2; exit 1; }
    rule
    echo "$n. $title"
    echo "   Debian source package: $source ($(dpkg-query -W -f='${Version}' "$binary"))"
    echo "   $carried"
    rule
    echo
    cat "$file"
    echo
  done
  for work in "${shipped[@]}"; do
    IFS='|' read -r title source file carried <<< "$work"
    n=$((n + 1))
    [ -f "$file" ] || { echo "error: $file is missing" >&2; exit 1; }
    rule
    echo "$n. $title"
    echo "   Source: $source"
    echo "   $carried"
    rule
    echo
    cat "$file"
    echo
  done
} > "$tmp"

# The licences referred to, each once (GPL and LGPL name the newest
# versions, GPL-3 and LGPL-3).
mapfile -t licences < <(grep -o '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+]' "$tmp" |
  sed 's|.*/||' | sort -u)
declare -A seen=()
{
  cat "$tmp"
  for name in "${licences[@]}"; do
    file="/usr/share/common-licenses/$name"
    [ -f "$file" ] || { echo "error: the notices refer to $file, which is missing" >&2; exit 1; }
    real="$(readlink -f "$file")"
    [ -z "${seen[$real]:-}" ] || continue
    seen[$real]=1
    rule
    echo "Licence text: /usr/share/common-licenses/$name$([ "$real" != "$file" ] && echo " (${real##*/})")"
    rule
    echo
    cat "$real"
    echo
  done
} > "$out"
echo "$out: $(wc -c < "$out") bytes, $((${#works[@]} + ${#shipped[@]})) works, ${#seen[@]} licence texts" >&2
