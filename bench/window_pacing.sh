#!/usr/bin/env bash
# The programs' own pacing in the window next to the headless run: the rate
# of Kolvane's held slider arrow (one step a pass of its main loop), the step
# of its file chooser's held scroll button, and the step of Tavorin's title
# sparkle. Runs under its own virtual X server.
#
#   bench/window_pacing.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build/default}" && pwd)"
kolvane="$build/kolvane/kolvane" tavorin="$build/tavorin/tavorin" drevin="$build/tools/drevin"
for tool in "$kolvane" "$tavorin" "$drevin" "$build/tests/x_window"; do
  [ -x "$tool" ] || { echo "window_pacing.sh: no $tool (build first)" >&2; exit 2; }
done
if [ -z "${WINDOW_PACING_INNER:-}" ]; then
  exec env WINDOW_PACING_INNER=1 X_WINDOW="$build/tests/x_window" \
      xvfb-run -a -n 180 -s "-noreset -screen 0 1024x768x24" "$0" "$build"
fi

name=Kolvane program="$kolvane"
source "$here/tests/common/window_lib.sh"
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
reds() { grep '^print 1 14 ' "$1" | sed 's/.*"\(.*\)".*/\1/' | tr -d ' '; }
# The position of the file loaded last in the chooser's list (the folder's
# own order, as ls -U gives it).
loaded_position() {
  local loaded
  loaded=$(grep '^print 1 1 ' "$1" | tail -n 1 | sed 's/.*"\(.*\)".*/\1/' | tr -d ' ')
  (cd "$2" && ls -U | grep -i '\.pal$' | grep -n -i -x "$loaded" | cut -d: -f1)
}
make_folder() {
  "$drevin" init "$1" >/dev/null
  for n in $(seq -w 1 40); do cp "$1/DREVIN.PAL" "$1/P$n.PAL"; done
}

# ---- headless: the same holds on the virtual clock
make_folder "$tmp/headless"
cat >"$tmp/headless.script" <<'STEPS'
key Space
wait 500
click left 120 92
move 120 18
down left
wait 3000
up left
wait 300
move 300 15
click right
wait 300
click right
wait 300
move 188 56
down left
wait 6000
up left
wait 300
click left 188 18
wait 300
STEPS
(cd "$tmp/headless" && "$kolvane" --headless --script "$tmp/headless.script" --log "$tmp/headless.log" >/dev/null) || true
headless_steps=$(reds "$tmp/headless.log" | awk '$1 == 0 { seen = 1 } seen { last = $1 } END { print last }')
headless_scrolls=$(( $(loaded_position "$tmp/headless.log" "$tmp/headless") - 1 ))

# ---- the window
make_folder "$tmp/game"
start_in_window "$tmp/game"
point_at 20 190
type_keys space
wait_for_log '"DREVIN.PAL"'
point_at 120 92
click_button 1
red_is() { [ "$(reds "$live_log" | tail -n 1)" = "$1" ]; }
wait_until "red 0" red_is 0
point_at 120 18
start=$(now_ms); xdotool mousedown 1; sleep 3; xdotool mouseup 1; arrow_ms=$(( $(now_ms) - start ))
point_at 120 29
click_button 1
wait_until "red 63" red_is 63
window_steps=$(reds "$live_log" | awk '$1 == 63 && seen { print last; exit } $1 == 0 { seen = 1 } { last = $1 }')
menu_command 15 chooser
point_at 188 56
start=$(now_ms); xdotool mousedown 1; sleep 6; xdotool mouseup 1; scroll_ms=$(( $(now_ms) - start ))
point_at 188 18
names=$(grep -c '^print 1 1 ' "$live_log")
long_click_button 1
name_printed() { [ "$(grep -c '^print 1 1 ' "$live_log")" -gt "$names" ]; }
wait_until "the loaded name" name_printed
window_scrolls=$(( $(loaded_position "$live_log" "$tmp/game") - 1 ))
close_window
wait_for_end

# Tavorin's title: the looks before the key in a recording are its steps.
name=Tavorin program="$tavorin"
rm -f "$live_log"
# Counted from the program's start, so the figure includes its start-up
# (the calibrated delay's one to two ticks, the window opening).
start=$(now_ms)
start_in_window "$tmp/tavorin" --record "$tmp/title.rec"
sleep 5; type_keys a; title_ms=$(( $(now_ms) - start ))
close_window
wait_for_end
title_steps=$(awk '/^looks / { n += $2 } /^press / { print n; exit }' "$tmp/title.rec")

# The first step comes at the press, and the hold ends anywhere in the last
# one: N steps in H ms are a step of H / (N - 0.5).
awk -v hs="$headless_steps" -v ws="$window_steps" -v wms="$arrow_ms" \
    -v hc="$headless_scrolls" -v wc="$window_scrolls" -v cms="$scroll_ms" \
    -v ts="$title_steps" -v tms="$title_ms" 'BEGIN {
  printf "Kolvane held arrow   window %.1f steps/s (%d steps in %d ms)   headless %.1f steps/s (%d in 3000 ms)\n",
         1000 * (ws - 0.5) / wms, ws, wms, (hs - 0.5) / 3, hs
  printf "Kolvane chooser step window %.0f ms (%d in %d ms)   headless %.0f ms (%d in 6000 ms)\n",
         cms / (wc - 0.5), wc, cms, 6000 / (hc - 0.5), hc
  printf "Tavorin title step   window %.0f ms (%d steps in %d ms from the start, start-up included)\n",
         tms / ts, ts, tms
}'
