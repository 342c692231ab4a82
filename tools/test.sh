#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit
# tests (with the benchmark's expected moves and node counts) and the
# Windows build's tests under Wine, the same again under AddressSanitizer
# and UBSan, the threaded tests under ThreadSanitizer, then each fuzz
# target briefly over its corpus. Ends with a table of its stages and the
# wall time of each (tools/stages.sh).
#
# Two cores are kept busy where stages allow it: the Windows libraries
# build beside the Linux build (their configure steps use one core), and
# the Windows tests under Wine, which mostly wait, run beside the sanitizer
# stages. The tests themselves run side by side, each display test on a
# display of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/stages.sh

jobs="$(nproc)"
# Tests wait on windows, engines and Wine much of the time: twice as many
# at once as there are cores.
test_jobs=$((jobs * 2))

# A shared virtual display (Xvfb, Mesa's software renderer) for what needs
# one and has none of its own (tests labelled "display" start their own).
on_display() { xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"; }

# Configures a build folder (Ninja, unless it was made otherwise).
configure() { # folder, then CMake options
  local dir="$1"
  shift
  if [ -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" "$@" > /dev/null
  else
    cmake -S . -B "$dir" -G Ninja "$@" > /dev/null
  fi
}

linux_build() {
  configure build -DZELKOR_WERROR=ON -DZELKOR_WINDOWS_BUILD="$PWD/build-windows"
  cmake --build build -j"$jobs"
}

linux_tests() {
  (cd build && on_display ctest --output-on-failure -j"$test_jobs")
}

# The Windows build's own tests (the rules, the engine, the archive, the
# platform layer, the UCI program) under Wine.
windows_tests() {
  (cd build-windows && on_display ctest --output-on-failure -j"$jobs")
}

# Everything again under AddressSanitizer and UBSan, but the long
# regeneration and benchmark checks (labelled "heavy"), whose programs the
# sanitizer build leaves out. Leaks are checked too, except in the tests
# that drive the graphics driver, whose own allocations outlive them (the
# build sets that for the tests labelled "display").
asan_build() {
  configure build-asan -DZELKOR_SANITIZE=address,undefined -DZELKOR_WERROR=ON
  cmake --build build-asan -j"$jobs"
}
asan_tests() {
  export UBSAN_OPTIONS="print_stacktrace=1"
  export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp"
  (cd build-asan && on_display ctest --output-on-failure -j"$test_jobs" -LE heavy)
}

# The threads again under ThreadSanitizer: the worker hand-off, the
# platform's thread, queue and timers, the UCI session's searcher, the
# audio mixer's thread against the music worker and the main thread, and the
# game's review and the coach's check worked out, stopped and delivered to
# the main thread.
tsan() {
  configure build-tsan -DZELKOR_SANITIZE=thread -DZELKOR_WERROR=ON
  cmake --build build-tsan -j"$jobs" --target test_platform test_chess test_uci test_audio test_game
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
  build-tsan/tests/test_platform --gtest_brief=1
  build-tsan/tests/test_chess --gtest_brief=1 --gtest_filter='EngineHandOff*:EngineIdle*:CustomEngine*'
  build-tsan/tests/test_uci --gtest_brief=1
  build-tsan/tests/test_audio --gtest_brief=1
  build-tsan/tests/test_game --gtest_brief=1 --gtest_filter='ReviewTest.*:CoachTest.*'
}

fuzz_build() {
  CC=clang CXX=clang++ configure build-fuzz -DZELKOR_FUZZ=ON -DZELKOR_TESTS=OFF -DZELKOR_WERROR=ON
  cmake --build build-fuzz -j"$jobs" --target fuzzers
}

stage "install the packages" bash tools/install-deps.sh all
# The Windows libraries are built once per machine (tools/packaging/build-windows.sh).
stage_begin "Windows libraries (beside the Linux build)" bash tools/packaging/build-windows.sh libraries
stage "Linux build" linux_build
stage_end "Windows libraries (beside the Linux build)"
stage "Windows build, zip and installer" bash tools/packaging/build-windows.sh programs
# The Linux tests play the Windows game under Wine too.
stage "Linux tests" linux_tests
# Wine's tests mostly wait (on Wine starting its programs): they run beside
# the sanitizer build and tests, which keep both cores busy.
stage_begin "Windows tests under Wine (beside the sanitizer stages)" windows_tests
stage "AddressSanitizer and UBSan build" asan_build
stage "AddressSanitizer and UBSan tests" asan_tests
stage_end "Windows tests under Wine (beside the sanitizer stages)"
stage "ThreadSanitizer build and tests" tsan
stage "fuzz build" fuzz_build
stage "fuzz runs" bash tools/run-fuzzers.sh "${ZELKOR_FUZZ_SECONDS:-20}"
echo "All tests passed."
