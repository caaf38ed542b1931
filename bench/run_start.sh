#!/usr/bin/env bash
# bench/run_start.sh
# What a second ./run costs: the set-up check, the up-to-date build and the
# game folder, then a headless Tavorin that quits at once. The first launch
# (which may install and build) is not timed. Target: under a second, and
# nothing printed.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'key a\nkey F10\n' >"$work/quit.script"
"$here/run" tavorin --game "$work/game" --headless --script "$work/quit.script" >/dev/null
best=""
for _ in 1 2 3 4 5; do
  start=$(date +%s.%N)
  "$here/run" tavorin --game "$work/game" --headless --script "$work/quit.script" >"$work/out" 2>&1
  end=$(date +%s.%N)
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
  [ -z "$best" ] || awk -v s="$seconds" -v b="$best" 'BEGIN { exit !(s < b) }' && best="$seconds"
done
echo "second ./run tavorin: $best s (best of 5), $(wc -l <"$work/out") lines printed"
awk -v b="$best" 'BEGIN { exit !(b < 1) }' && [ ! -s "$work/out" ]
