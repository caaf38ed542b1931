#!/usr/bin/env bash
# bench/headless_keys.sh [BUILD_DIR]
# What a headless run costs in wall-clock time: a script of 10 000 key
# presses must run in under 5 s, and a 2-second wait must cost (next to)
# nothing, since the virtual clock jumps over it. Prints the figures and
# exits 1 when a target is missed. PROGRAM=tavorin picks the other program
# (default kolvane, whose main loop takes one key a pass).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/default}"
program="${PROGRAM:-kolvane}"
if [ ! -x "$build/$program/$program" ] || [ ! -x "$build/tools/drevin" ]; then
  "$here/scripts/setup" default >/dev/null
  build="$here/build/default"
fi
build="$(cd "$build" && pwd)"  # the runs happen in a scratch folder

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/tools/drevin" init "$work" >/dev/null
cd "$work"

# Seconds of wall-clock time for one headless run of the script; the run
# must end as a spent script does (status 3).
run_seconds() {
  local start end status=0
  start=$(date +%s.%N)
  "$build/$program/$program" --headless --script "$1" >/dev/null 2>&1 || status=$?
  end=$(date +%s.%N)
  if [ "$status" -ne 3 ]; then
    echo "$program ended with status $status on $1 (expected 3)" >&2
    exit 1
  fi
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

{ echo "key Space"; for _ in $(seq 10000); do echo "key a"; done; } > keys.script
printf 'key Space\n' > start.script
printf 'key Space\nwait 2000\n' > wait.script

keys=$(run_seconds keys.script)
plain=$(run_seconds start.script)
waited=$(run_seconds wait.script)
extra=$(awk -v a="$plain" -v b="$waited" 'BEGIN { printf "%.3f", b - a }')

echo "$program: 10000 key presses in ${keys} s (target: under 5 s)"
echo "$program: a 2000 ms wait adds ${extra} s (${plain} s without it, ${waited} s with it; target: under 0.5 s)"

failed=0
awk -v t="$keys" 'BEGIN { exit !(t < 5) }' || { echo "FAIL: key presses too slow"; failed=1; }
awk -v t="$extra" 'BEGIN { exit !(t < 0.5) }' || { echo "FAIL: the wait cost wall-clock time"; failed=1; }
[ "$failed" -eq 0 ] && echo "ok"
exit "$failed"
