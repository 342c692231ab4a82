#!/usr/bin/env bash
# Runs a program of the Windows build under Wine (Debian's wine64): in a
# Wine prefix of its own (made on first use), without Wine's debugging
# chatter or its offers to install .NET and a browser engine, with the
# DLLs found beside the program.
set -euo pipefail
export WINEPREFIX="${ZELKOR_WINEPREFIX:-${ZELKOR_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zelkor-chess-windows}/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec /usr/lib/wine/wine64 "$@"
