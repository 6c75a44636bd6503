#!/usr/bin/env bash
# test.sh [--jobs N] [--list] [PART...]: sets up a fresh machine and runs the
# named parts of the test suite (all when none is named). Part <name> is
# scripts/parts/<name>.sh, with build folders of its own; its "# part:" line
# says what it runs, which --list prints; scripts/parts/order.txt says the
# order they start in. What a part prints goes to build/logs/<name>.log.
# Up to N parts run at once (default: half the processors, at least one).
# At the end a table gives each part's result and time, and the end of each
# failed part's log. SIGINT, SIGTERM or SIGHUP (Ctrl-C) stops every part,
# and the table says which were cut short. FERROX_PARTS_DIR names another
# folder of parts, for the runner's own test.
set -euo pipefail
cd "$(dirname "$0")/.."
parts_dir=${FERROX_PARTS_DIR:-scripts/parts}

# The parts: those order.txt names first, in its order, then the rest.
names=()
if [ -f "$parts_dir/order.txt" ]; then
  while read -r name; do
    [ -n "$name" ] && [ "${name:0:1}" != "#" ] && [ -f "$parts_dir/$name.sh" ] && names+=("$name")
  done < "$parts_dir/order.txt"
fi
for script in "$parts_dir"/*.sh; do
  name=$(basename "$script" .sh)
  case " ${names[*]} " in *" $name "*) ;; *) names+=("$name") ;; esac
done
description() { sed -n 's/^# part: //p' "$parts_dir/$1.sh"; }

usage() { echo "usage: scripts/test.sh [--jobs N] [--list] [PART...]" >&2; exit 2; }
known() {
  local name
  for name in "${names[@]}"; do [ "$name" = "$1" ] && return 0; done
  return 1
}
jobs=$(( $(nproc) / 2 ))
[ "$jobs" -ge 1 ] || jobs=1
wanted=()
while [ $# -gt 0 ]; do
  case $1 in
    --list)
      for name in "${names[@]}"; do printf '%-18s %s\n' "$name" "$(description "$name")"; done
      exit 0 ;;
    --jobs)
      [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || usage
      jobs=$2
      shift 2 ;;
    -*) usage ;;
    *)
      known "$1" || { echo "No part '$1'; scripts/test.sh --list names them" >&2; exit 2; }
      wanted+=("$1")
      shift ;;
  esac
done
[ ${#wanted[@]} -gt 0 ] || wanted=("${names[@]}")
run=()
for name in "${names[@]}"; do
  for one in "${wanted[@]}"; do
    if [ "$one" = "$name" ]; then run+=("$name"); break; fi
  done
done

# One jobs setting for all a part starts (its builds, ctest, Conan, Bazel,
# dpkg-buildpackage): the processors shared out among the parts that run at
# once. Timeouts grow with the load the parts make together.
FERROX_JOBS=$(( $(nproc) / jobs ))
[ "$FERROX_JOBS" -ge 1 ] || FERROX_JOBS=1
export FERROX_JOBS
export FERROX_TEST_TIMEOUT_SCALE=$jobs

start=$SECONDS
logs=build/logs
mkdir -p "$logs"
declare -A running=()
cut_short=()
# Stops every part still running, with all it started: each part runs in
# a session of its own, which a terminal's Ctrl-C does not reach, so the
# signal is passed on to each session whole. What ignores it is killed a
# few seconds later.
stop_parts() {
  local signal=$1 name session
  trap '' INT TERM HUP
  echo
  echo "==== stopped by SIG$signal: stopping ${!running[*]}"
  for name in "${!running[@]}"; do
    cut_short+=("$name")
    session=$(cat "$logs/$name.session" 2> /dev/null) || continue
    pkill -TERM -s "$session" 2> /dev/null || true
  done
  for _ in $(seq 50); do
    local left=0
    for name in "${!running[@]}"; do
      session=$(cat "$logs/$name.session" 2> /dev/null) || continue
      pgrep -s "$session" > /dev/null && left=1
    done
    [ "$left" -eq 0 ] && break
    sleep 0.1
  done
  for name in "${!running[@]}"; do
    session=$(cat "$logs/$name.session" 2> /dev/null) || continue
    pkill -KILL -s "$session" 2> /dev/null || true
  done
  wait || true
  summary || true
  case $signal in INT) exit 130 ;; TERM) exit 143 ;; *) exit 129 ;; esac
}
trap 'stop_parts INT' INT
trap 'stop_parts TERM' TERM
trap 'stop_parts HUP' HUP

# Each part installs what its list beside it names; the packages of all
# the parts to run are installed first, at once.
echo "==== packages"
lists=()
# The command's own: pgrep and pkill stop the parts on an interrupt.
[ "$parts_dir" != scripts/parts ] || lists+=(procps)
for name in "${run[@]}"; do
  [ ! -f "$parts_dir/$name.packages" ] || lists+=(--list "$parts_dir/$name.packages")
done
[ ${#lists[@]} -eq 0 ] || bash scripts/install-packages.sh "${lists[@]}"
echo "==== packages: $((SECONDS - start)) s"

# launch <part>: runs it in the background, in a session of its own (its id
# into logs), its status and time into logs.
launch() {
  rm -f "$logs/$1".{status,time,session}
  (
    begun=$SECONDS
    status=0
    # setsid makes the part the leader of a new session, so its pid is the
    # session's id.
    setsid bash "$parts_dir/$1.sh" > "$logs/$1.log" 2>&1 < /dev/null &
    echo "$!" > "$logs/$1.session"
    wait "$!" || status=$?
    echo "$((SECONDS - begun))" > "$logs/$1.time"
    echo "$status" > "$logs/$1.status"
  ) &
  echo "==== $1: started"
}

summary() {
  local name result passed=0 failed=()
  echo
  printf '%-18s %-11s %6s\n' part result seconds
  for name in "${run[@]}"; do
    result=passed
    if case " ${cut_short[*]} " in *" $name "*) true ;; *) false ;; esac; then
      result="CUT SHORT"; failed+=("$name")
    elif [ ! -f "$logs/$name.status" ]; then
      result="NOT RUN"; failed+=("$name")
    elif [ "$(cat "$logs/$name.status")" = 0 ]; then
      passed=$((passed + 1))
    else
      result=FAILED; failed+=("$name")
    fi
    printf '%-18s %-11s %6s\n' "$name" "$result" "$(cat "$logs/$name.time" 2> /dev/null || echo -)"
  done
  echo "all parts, $jobs at a time: $((SECONDS - start)) s"
  for name in "${failed[@]}"; do
    [ -f "$logs/$name.log" ] || continue
    echo
    echo "==== the end of $logs/$name.log"
    tail -n 80 "$logs/$name.log"
  done
  [ ${#cut_short[@]} -eq 0 ] || echo "cut short: ${cut_short[*]}"
  echo "parts: $passed passed, ${#failed[@]} failed"
  [ ${#failed[@]} -eq 0 ]
}

next=0
while [ "$next" -lt ${#run[@]} ] || [ ${#running[@]} -gt 0 ]; do
  while [ "$next" -lt ${#run[@]} ] && [ ${#running[@]} -lt "$jobs" ]; do
    launch "${run[$next]}"
    running[${run[$next]}]=1
    next=$((next + 1))
  done
  wait -n || true
  for name in "${!running[@]}"; do
    [ -f "$logs/$name.status" ] || continue
    unset "running[$name]"
    result=passed
    [ "$(cat "$logs/$name.status")" = 0 ] || result=FAILED
    echo "==== $name: $result in $(cat "$logs/$name.time") s"
  done
done
trap - INT TERM HUP
summary
