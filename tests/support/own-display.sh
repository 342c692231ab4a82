#!/usr/bin/env bash
# Runs a test program on a virtual display of its own: an Xvfb of the size
# the test display has always had (1280 x 1024, 24 bits), started for this
# program and ended with it. Tests that need a display can then run side by
# side: no other test's window takes their pointer, keyboard focus or
# screen. The program (and every game it starts) also gets user folders of
# its own (XDG_CONFIG_HOME, XDG_DATA_HOME), removed after it: no test
# continues another's game, reads its options or finds its lock taken.
#
#   own-display.sh PROGRAM [ARG...]
#
# Listing a GoogleTest program's tests needs no display. The program's exit
# status is this script's; a display that does not start is an error.
set -uo pipefail

for arg in "$@"; do
  if [ "$arg" = --gtest_list_tests ]; then exec "$@"; fi
done

scratch="$(mktemp -d)"
mkfifo "$scratch/number"
# The server writes its display number once it takes connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> "$scratch/number" \
  > "$scratch/xvfb.log" 2>&1 &
xvfb=$!
number=""
read -r -t 120 number < "$scratch/number" || true
if [ -z "$number" ]; then
  echo "own-display.sh: Xvfb did not start:" >&2
  cat "$scratch/xvfb.log" >&2
  kill "$xvfb" 2>/dev/null
  rm -rf "$scratch"
  exit 1
fi

# The server goes when this script goes, even when it is killed (CTest's
# time-out kills the script, not the server).
watch_parent() {
  while kill -0 "$1" 2>/dev/null; do sleep 1; done
  kill "$2" 2>/dev/null
}
watch_parent $$ "$xvfb" < /dev/null > /dev/null 2>&1 &
watcher=$!

mkdir -p "$scratch/config" "$scratch/data"
DISPLAY=":$number" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" "$@"
status=$?
kill "$xvfb" "$watcher" 2>/dev/null
wait "$xvfb" 2>/dev/null
rm -rf "$scratch"
exit "$status"
