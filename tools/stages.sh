# Stages of a long command, each timed: sourced by tools/test.sh.
#
#   stage NAME COMMAND [ARG...]      runs a stage in the foreground
#   stage_begin NAME COMMAND [ARG...]  starts one beside what follows; its
#                                    output goes to a log, shown when it ends
#   stage_end NAME                   waits for a stage begun beside
#
# COMMAND may be a function of the caller; it runs in a subshell with
# `set -e`. The first stage that fails ends the command with its status.
# Whenever the command ends, passed or failed, a table of the stages, their
# wall times and the processor time their processes used is printed, so
# that a slower stage shows in every log, and whether it waited or worked.

stages_started=$(date +%s)
stages_dir="$(mktemp -d)"
cpu_now=0
stage_names=()
stage_seconds=()
stage_cpu=()
stage_results=()
declare -A stage_pids=()

stages_table() {
  local status=$? i total
  # Stages still running beside are stopped with the command.
  for name in "${!stage_pids[@]}"; do
    kill -- "-${stage_pids[$name]}" 2>/dev/null || kill "${stage_pids[$name]}" 2>/dev/null || true
    stage_names+=("$name"); stage_seconds+=("-"); stage_cpu+=("-"); stage_results+=("stopped")
  done
  total=$(( $(date +%s) - stages_started ))
  children_cpu
  echo
  echo "Stages (wall and processor seconds):"
  printf '  %-58s %8s %8s  %s\n' "stage" "wall s" "cpu s" "result"
  for i in "${!stage_names[@]}"; do
    printf '  %-58s %8s %8s  %s\n' "${stage_names[$i]}" "${stage_seconds[$i]}" "${stage_cpu[$i]}" "${stage_results[$i]}"
  done
  printf '  %-58s %8s %8s  %s\n' "whole command" "$total" "$cpu_now" \
    "$([ "$status" -eq 0 ] && echo passed || echo "failed ($status)")"
  rm -rf "$stages_dir"
  return "$status"
}
trap stages_table EXIT

# Sets cpu_now to the processor time (user and system, whole seconds) of
# this shell's finished child processes so far, from the shell's own
# accounting. Not called in a pipe or a substitution: a forked shell has
# no children of its own.
# Its files are the calling shell's own (a stage beside runs in a shell of
# its own at the same time).
children_cpu() {
  local user sys file="$stages_dir/cpu.$BASHPID"
  times > "$file.times"
  { read -r _; read -r user sys; } < "$file.times"
  awk -v u="$user" -v s="$sys" 'function sec(t,  m) { m = t; sub(/m.*/, "", m); sub(/^[0-9]+m/, "", t); sub(/s$/, "", t); return m * 60 + t }
    BEGIN { printf "%d\n", sec(u) + sec(s) }' > "$file"
  read -r cpu_now < "$file"
}

stage_record() { # name, seconds, processor seconds, status
  stage_names+=("$1")
  stage_seconds+=("$2")
  stage_cpu+=("$3")
  if [ "$4" -eq 0 ]; then stage_results+=("passed"); else stage_results+=("failed ($4)"); fi
}

stage() {
  local name="$1" started cpu status
  shift
  echo "=== $name"
  started=$(date +%s)
  children_cpu
  cpu=$cpu_now
  set +e
  ( set -e; "$@" )
  status=$?
  set -e
  children_cpu
  stage_record "$name" "$(( $(date +%s) - started ))" "$(( cpu_now - cpu ))" "$status"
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
    children_cpu
    cpu=$cpu_now
    set +e
    ( set -e; "$@" ) > "$stages_dir/$slug.log" 2>&1 < /dev/null
    status=$?
    children_cpu
    echo "$(( $(date +%s) - started )) $(( cpu_now - cpu )) $status" > "$stages_dir/$slug.done"
    exit "$status"
  ) &
  stage_pids[$name]=$!
  set +m
}

stage_end() {
  local name="$1" slug seconds cpu status
  slug="$(stage_slug "$name")"
  wait "${stage_pids[$name]}" || true
  unset "stage_pids[$name]"
  read -r seconds cpu status < "$stages_dir/$slug.done" || { seconds="-"; cpu="-"; status=1; }
  echo "=== $name: its output"
  cat "$stages_dir/$slug.log"
  stage_record "$name" "$seconds" "$cpu" "$status"
  if [ "$status" -ne 0 ]; then
    echo "=== $name: failed with status $status" >&2
    exit "$status"
  fi
}
