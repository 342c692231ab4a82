# Stages of a long command, each timed: sourced by tools/test.sh.
#
#   stage NAME COMMAND [ARG...]      runs a stage in the foreground
#   stage_begin NAME COMMAND [ARG...]  starts one beside what follows; its
#                                    output goes to a log, shown when it ends
#   stage_end NAME                   waits for a stage begun beside
#
# COMMAND may be a function of the caller; it runs in a subshell with
# `set -e`. The first stage that fails ends the command with its status.
# Whenever the command ends, passed or failed, a table of the stages and
# their wall times is printed, so that a slower stage shows in every log.

stages_started=$(date +%s)
stages_dir="$(mktemp -d)"
stage_names=()
stage_seconds=()
stage_results=()
declare -A stage_pids=()

stages_table() {
  local status=$? i total
  # Stages still running beside are stopped with the command.
  for name in "${!stage_pids[@]}"; do
    kill -- "-${stage_pids[$name]}" 2>/dev/null || kill "${stage_pids[$name]}" 2>/dev/null || true
    stage_names+=("$name"); stage_seconds+=("-"); stage_results+=("stopped")
  done
  total=$(( $(date +%s) - stages_started ))
  echo
  echo "Stages (wall time):"
  printf '  %-58s %8s  %s\n' "stage" "seconds" "result"
  for i in "${!stage_names[@]}"; do
    printf '  %-58s %8s  %s\n' "${stage_names[$i]}" "${stage_seconds[$i]}" "${stage_results[$i]}"
  done
  printf '  %-58s %8s  %s\n' "whole command" "$total" "$([ "$status" -eq 0 ] && echo passed || echo "failed ($status)")"
  rm -rf "$stages_dir"
  return "$status"
}
trap stages_table EXIT

stage_record() { # name, seconds, status
  stage_names+=("$1")
  stage_seconds+=("$2")
  if [ "$3" -eq 0 ]; then stage_results+=("passed"); else stage_results+=("failed ($3)"); fi
}

stage() {
  local name="$1" started status
  shift
  echo "=== $name"
  started=$(date +%s)
  set +e
  ( set -e; "$@" )
  status=$?
  set -e
  stage_record "$name" "$(( $(date +%s) - started ))" "$status"
  if [ "$status" -ne 0 ]; then
    echo "=== $name: failed with status $status" >&2
    exit "$status"
  fi
}

stage_slug() { echo "$1" | tr -c 'A-Za-z0-9\n' '_'; }

stage_begin() {
  local name="$1" slug
  shift
  slug="$(stage_slug "$name")"
  echo "=== $name (begun beside the next stages; its output follows when it ends)"
  # A process group of its own, so that it can be stopped whole.
  set -m
  (
    started=$(date +%s)
    set +e
    ( set -e; "$@" ) > "$stages_dir/$slug.log" 2>&1 < /dev/null
    status=$?
    echo "$(( $(date +%s) - started )) $status" > "$stages_dir/$slug.done"
    exit "$status"
  ) &
  stage_pids[$name]=$!
  set +m
}

stage_end() {
  local name="$1" slug seconds status
  slug="$(stage_slug "$name")"
  wait "${stage_pids[$name]}" || true
  unset "stage_pids[$name]"
  read -r seconds status < "$stages_dir/$slug.done" || { seconds="-"; status=1; }
  echo "=== $name: its output"
  cat "$stages_dir/$slug.log"
  stage_record "$name" "$seconds" "$status"
  if [ "$status" -ne 0 ]; then
    echo "=== $name: failed with status $status" >&2
    exit "$status"
  fi
}
