#!/usr/bin/env bash
# Runs a program of the Windows build under Wine (Debian's wine64): in a
# Wine prefix of its own (made on first use), without Wine's debugging
# chatter or its offers to install .NET and a browser engine, with the
# DLLs found beside the program. Wine's menu builder is left out too: the
# shortcuts an installer makes stay in the prefix, and do not become
# entries of this machine's own menus and desktop.
#   wine-run.sh --wait-server   waits for the prefix's Wine server to end
# (it outlives its programs by a few seconds, and keeps the display it
# started on: a program on another display must wait for it).
#   wine-run.sh --forget-kept   removes what the game keeps between runs in
# the prefix's user folders (tests that share the prefix start afresh).
set -euo pipefail
export WINEPREFIX="${ZELKOR_WINEPREFIX:-${ZELKOR_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zelkor-chess-windows}/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
if [ "${1:-}" = --wait-server ]; then exec /usr/lib/wine/wineserver -w; fi
if [ "${1:-}" = --forget-kept ]; then
  rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/"Zelkor Chess"
  exit 0
fi
exec /usr/lib/wine/wine64 "$@"
