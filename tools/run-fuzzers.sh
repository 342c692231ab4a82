#!/usr/bin/env bash
# Runs every libFuzzer target of build-fuzz/ for the given number of seconds
# (default 20), starting from its saved corpus in tests/fuzz/corpus/NAME.
# New inputs go to a scratch folder; as many targets run at once as there
# are cores. A finding fails the run and is kept in fuzz-findings/.
# Usage: run-fuzzers.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in build-fuzz/tests/fuzz/fuzz_*; do targets+=("$(basename "$t")"); done
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# One target; its log and any finding stay in the scratch folder.
run_one() {
  local t="$1" name="${1#fuzz_}"
  mkdir -p "$scratch/$name"
  build-fuzz/tests/fuzz/"$t" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$scratch/$name-" "$scratch/$name" "tests/fuzz/corpus/$name" 2>"$scratch/$name.log"
}

# As many targets at once as there are cores, each for the whole time.
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "== $t for ${seconds}s"
  (run_one "$t" || { echo "$t" > "$scratch/${t#fuzz_}.failed"; exit 1; }) &
  running=$((running + 1))
done
wait || true
status=0
for t in "${targets[@]}"; do
  name="${t#fuzz_}"
  if [ -e "$scratch/$name.failed" ]; then
    status=1
    echo "== $t failed:"
    tail -n 40 "$scratch/$name.log"
    for f in "$scratch/$name"-crash-* "$scratch/$name"-leak-* "$scratch/$name"-timeout-* "$scratch/$name"-oom-*; do
      [ -e "$f" ] && { mkdir -p fuzz-findings; cp "$f" fuzz-findings/; echo "finding kept in fuzz-findings/$(basename "$f")"; }
    done
  else
    echo "== $t: $(grep -E "stat::number_of_executed_units" "$scratch/$name.log" || echo "ran")"
  fi
done
exit "$status"
