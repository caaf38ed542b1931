#!/usr/bin/env bash
# Kolvane in a real window keeps its own pace: the left button held 3 s on
# the red slider's up arrow counts one step a pass of the main loop (80 ms
# and its drawing), and the file chooser's down button held 5 s scrolls one
# entry every 300 ms. The window may not stretch either.
# Usage (under xvfb-run): window_pacing_test.sh KOLVANE DREVIN
set -u
kolvane=$(realpath "$1")
drevin=$(realpath "$2")
name=Kolvane
program="$kolvane"
source "$(dirname "$0")/../common/window_lib.sh"

"$drevin" init "$tmp/game" >/dev/null || fail "drevin init"
for n in $(seq -w 1 30); do cp "$tmp/game/DREVIN.PAL" "$tmp/game/P$n.PAL"; done
start_in_window "$tmp/game"
point_at 20 190
type_keys space
wait_for_log '"DREVIN.PAL"'

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# hold_button X Y MS: the left button held that long on screen pixel
# (X, Y); prints how long it really was down.
hold_button() {
  point_at "$1" "$2"
  local start end
  start=$(now_ms)
  xdotool mousedown 1
  sleep "$(awk -v ms="$3" 'BEGIN { print ms / 1000 }')"
  xdotool mouseup 1
  end=$(now_ms)
  echo $(( end - start ))
}
# The red numbers printed at text row 1, column 14, one a line.
reds() { grep '^print 1 14 ' "$live_log" | sed 's/.*"\(.*\)".*/\1/' | tr -d ' '; }
last_red() { reds | tail -n 1; }

# Red to 0 with a click on the track's bottom row, then the held arrow.
click_button_at() { point_at "$1" "$2"; click_button 1; }
click_button_at 120 92
red_is() { [ "$(last_red)" = "$1" ]; }
wait_until "red 0" red_is 0
held=$(hold_button 120 18 3000)
# The passes go on until the button is seen up: a click on the track's top
# (red 63, more than the arrow can count in 3 s) marks the end.
click_button_at 120 29
wait_until "red 63" red_is 63
steps=$(reds | awk '$1 == 63 { print last; exit } { last = $1 }')
most=$(( held / 80 + 1 ))      # no pass is shorter than its pause
echo "held ${held} ms: red counted 0 to $steps (at most $most; headless 83 ms a pass)"
[ "$steps" -ge 30 ] || fail "a held arrow counted $steps steps in ${held} ms, under 30"
[ "$steps" -le "$most" ] || fail "a held arrow counted $steps steps in ${held} ms, more than $most"

# Load: the chooser, its down button held, then ok loads the entry on top.
menu_command 15 chooser          # the chooser opens
held=$(hold_button 188 56 5000)
point_at 188 18
names=$(grep -c '^print 1 1 ' "$live_log")
long_click_button 1               # ok: the entry's name is printed
name_printed() { [ "$(grep -c '^print 1 1 ' "$live_log")" -gt "$names" ]; }
wait_until "the loaded file's name" name_printed
loaded=$(grep '^print 1 1 ' "$live_log" | tail -n 1 | sed 's/.*"\(.*\)".*/\1/' | tr -d ' ')
# The list is in the folder's own order, as ls -U gives it.
top=$(cd "$tmp/game" && ls -U | grep -i '\.pal$' | grep -n -i -x "$loaded" | cut -d: -f1)
[ -n "$top" ] || fail "the chooser loaded \"$loaded\", which is not in the list"
steps=$(( top - 1 ))
least=$(( (held - 100) / 315 + 1 )) most=$(( held / 300 + 1 ))
echo "held ${held} ms: the chooser scrolled $steps entries (from $least to $most)"
[ "$steps" -ge "$least" ] && [ "$steps" -le "$most" ] ||
  fail "the chooser scrolled $steps entries in ${held} ms, not $least to $most"

close_window
wait_for_end
echo "ok: the window keeps Kolvane's pace"
