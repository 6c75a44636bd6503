#!/usr/bin/env bash
# check_runner_interrupt.sh <source tree>: the test command stopped by
# SIGINT to its process group, as Ctrl-C on a terminal sends it, while a
# part runs a program that ignores SIGINT (as a non-interactive shell's
# background jobs do): within 5 s no process of the command or of its parts
# is left, the status says it was interrupted, and the summary names the
# part cut short and the one never started.
set -euo pipefail
source=$1
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
runner=""
cleanup() {
  [ -z "$runner" ] || pkill -KILL -s "$runner" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/tree" "$work/parts"
cp -r "$source/scripts" "$work/tree/"
cat > "$work/parts/sleeper.sh" <<'SH'
#!/usr/bin/env bash
# part: sleeps, beside a child that ignores SIGINT
(trap '' INT; exec sleep 300) &
echo "$!" > "$FERROX_INTERRUPT_WORK/child.pid"
wait
SH
cat > "$work/parts/later.sh" <<'SH'
#!/usr/bin/env bash
# part: never started: the runner runs one part at a time
exit 0
SH
printf 'sleeper\nlater\n' > "$work/parts/order.txt"

# As a terminal starts it: leading a process group of its own, SIGINT not
# ignored (a background job of this script's would start with it ignored).
FERROX_INTERRUPT_WORK=$work FERROX_PARTS_DIR=$work/parts python3 -c '
import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.setsid()
os.execvp("bash", ["bash"] + sys.argv[1:])
' "$work/tree/scripts/test.sh" --jobs 1 > "$work/out.log" 2>&1 &
runner=$!
for _ in $(seq 300); do
  [ -s "$work/child.pid" ] && break
  sleep 0.1
done
[ -s "$work/child.pid" ] || fail "the part did not start: $(cat "$work/out.log")"
child=$(cat "$work/child.pid")
session=$(cat "$work/tree/build/logs/sleeper.session")
sent=$SECONDS
kill -INT -- "-$runner"
status=0
for _ in $(seq 50); do
  kill -0 "$runner" 2> /dev/null || break
  sleep 0.1
done
kill -0 "$runner" 2> /dev/null && fail "the test command still runs 5 s after SIGINT: $(cat "$work/out.log")"
wait "$runner" || status=$?
left=$(pgrep -s "$runner" || true; pgrep -s "$session" || true)
[ -z "$left" ] || fail "processes left: $(ps -o pid,args -p "${left//$'\n'/,}")"
kill -0 "$child" 2> /dev/null && fail "the part's child that ignores SIGINT still runs"
[ "$status" -eq 130 ] || fail "status $status, not 130: $(cat "$work/out.log")"
grep -E '^sleeper +CUT SHORT' "$work/out.log" > /dev/null || fail "no cut-short part: $(cat "$work/out.log")"
grep -E '^later +NOT RUN' "$work/out.log" > /dev/null || fail "no part not run: $(cat "$work/out.log")"
grep -x 'cut short: sleeper' "$work/out.log" > /dev/null || fail "no summary line: $(cat "$work/out.log")"
echo "interrupted after $((SECONDS - sent)) s or less, nothing left:"
sed -n '/^part /,$p' "$work/out.log"
