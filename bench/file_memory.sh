#!/usr/bin/env bash
# bench/file_memory.sh [BUILD_DIR]
# What odd files and long scripts cost in memory: the peak resident size
# of a headless run
#   - of Kolvane playing a script of a million clicks (target: under 25 MB),
#   - of Tavorin opening a 1 GiB (sparse) scenario and of its Save As typed
#     onto it (target: under 20 MB, whatever the file's size).
# Prints the figures and exits 1 when a target is missed. Needs GNU time.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/default}"
if [ ! -x "$build/kolvane/kolvane" ] || [ ! -x "$build/tavorin/tavorin" ] || [ ! -x "$build/tools/drevin" ]; then
  "$here/scripts/setup" default >/dev/null
  build="$here/build/default"
fi
build="$(cd "$build" && pwd)"
[ -x /usr/bin/time ] || { echo "file_memory: needs /usr/bin/time (the time package)"; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/tools/drevin" init "$work/game" >/dev/null
missed=0

# Peak resident KiB and seconds of one run in the game folder.
measure() {
  local label="$1" limit_kb="$2"; shift 2
  local figures
  figures=$(cd "$work/game" && { /usr/bin/time -f "%M %e" "$@" 2>&1 >/dev/null || true; } | tail -1)
  local kb="${figures% *}" seconds="${figures#* }"
  awk -v l="$label" -v kb="$kb" -v s="$seconds" -v t=$((limit_kb / 1024)) \
    'BEGIN { printf "%-40s %6.1f MB  %6.2f s  (target under %d MB)\n", l, kb / 1024, s, t }'
  [ "$kb" -lt "$limit_kb" ] || missed=1
}

awk 'BEGIN { print "key Space"; for (i = 0; i < 1000000; i++) print "click left 5 15" }' > "$work/clicks.txt"
measure "kolvane, a million clicks" $((25 * 1024)) "$build/kolvane/kolvane" --headless --script "$work/clicks.txt"

truncate -s 1G "$work/game/BIG.SEN"
printf 'key a\nkey Esc\nkey Enter\nkey Enter\nkey F10\n' > "$work/open.txt"
measure "tavorin, Open of a 1 GiB scenario" $((20 * 1024)) "$build/tavorin/tavorin" --headless --script "$work/open.txt"
printf 'key a\nkey Esc\nkey Down\nkey Down\nkey Down\nkey Enter\nwait 50\ntext BIG\nkey Enter\nkey n\nwait 2100\nkey F10\n' \
  > "$work/save_as.txt"
measure "tavorin, Save As BIG (1 GiB), declined" $((20 * 1024)) "$build/tavorin/tavorin" --headless --script "$work/save_as.txt"
exit "$missed"
