#!/usr/bin/env bash
# The time from an editor's exec to the first picture its window shows (the
# title screen), as a person at the screen sees it: Tavorin and Kolvane,
# each started N times in a game folder of our own under a virtual X
# server with no window manager (1280 x 1024, as a common desktop), timed
# by window_first_frame (tests/platform/sdl/). Prints the fastest, the
# median and the slowest, with the machine's load; the target is a median
# within 100 ms for both. (The target was set against a DOSBox start of the
# originals on the same machine; no DOSBox is run here.)
#
#   bench/window_first_frame.sh [BUILD_DIR] [STARTS]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build/default}" && pwd)"
starts="${2:-20}"
timer="$build/tests/platform/sdl/window_first_frame"
for tool in "$build/tavorin/tavorin" "$build/kolvane/kolvane" "$build/tools/drevin" "$timer"; do
  [ -x "$tool" ] || { echo "window_first_frame.sh: no $tool (build first)" >&2; exit 2; }
done
if [ -z "${WINDOW_FIRST_FRAME_INNER:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "window_first_frame.sh: xvfb-run is needed" >&2; exit 2; }
  exec env WINDOW_FIRST_FRAME_INNER=1 xvfb-run -a -n 185 -s "-noreset -screen 0 1280x1024x24" "$0" "$build" "$starts"
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export XDG_STATE_HOME="$tmp/state" SDL_AUDIODRIVER=dummy
"$build/tools/drevin" init "$tmp/game" --quiet
cd "$tmp/game"
met=yes
for program in tavorin kolvane; do
  "$timer" "$build/$program/$program" >/dev/null  # the first start fills the caches; not counted
  for _ in $(seq 1 "$starts"); do
    "$timer" "$build/$program/$program" | awk '/^first-frame / { print $2 }'
  done | sort -n >"$tmp/$program.ms"
  read -r fastest median slowest < <(awk '{ ms[NR] = $1 } END { print ms[1], ms[int((NR + 1) / 2)], ms[NR] }' "$tmp/$program.ms")
  printf '%-8s first frame %6.1f ms median, %.1f-%.1f ms (%d starts, load %s)\n' \
         "$program" "$median" "$fastest" "$slowest" "$starts" "$(cut -d' ' -f1 /proc/loadavg)"
  awk -v m="$median" 'BEGIN { exit !(m <= 100) }' || met=no
done
[ "$met" = yes ]
