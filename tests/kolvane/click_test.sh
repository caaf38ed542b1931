#!/usr/bin/env bash
# Short clicks in a real window: Kolvane looks at its buttons once in each
# 80 ms pass, and a press and release that both fall between two looks
# must still pick the colour. Ten clicks each of 10, 20 and 50 ms, in turn
# on two swatches whose red differs; each must change the red read-out.
#   click_test.sh KOLVANE DREVIN   (inside xvfb-run; 77 = skipped)
set -u
kolvane=$(realpath "$1")
drevin=$(realpath "$2")
name=Kolvane
program="$kolvane"
source "$(dirname "$0")/../common/window_lib.sh"

start_in_window "$tmp/game"
point_at 20 190
type_keys space
wait_for_log '"DREVIN.PAL"'      # the title is gone, the palette loaded

last_red() { grep '^print 1 14 ' "$live_log" | tail -n 1 | sed 's/.*"\(.*\)".*/\1/' | tr -d ' '; }
red_is() { [ "$(last_red)" = "$1" ]; }
# Two swatches, their reds learnt with a long click on each.
learn() {
  local before
  before="$(grep -c '^print 1 14 ' "$live_log")"
  point_at "$1" "$2"
  click_button 1
  wait_until "the read-out after a click at $1,$2" bash -c "[ \$(grep -c '^print 1 14 ' '$live_log') -gt $before ]"
  steady 0 0 320 8 >/dev/null
  last_red
}
red_a="$(learn 20 20)"
red_b="$(learn 40 60)"
[ -n "$red_a" ] && [ "$red_a" != "$red_b" ] || fail "the two swatches have the same red ($red_a, $red_b)"
spots=("20 20 $red_a" "40 60 $red_b")
count=0
for ms in 10 20 50; do
  for i in $(seq 1 10); do
    read -r x y red <<<"${spots[$(( count % 2 ))]}"
    point_at "$x" "$y"
    xdotool mousedown 1
    sleep "0.0$(printf '%02d' "$ms")"
    xdotool mouseup 1
    wait_until "click $i of $ms ms on the swatch at $x,$y (red $red)" red_is "$red"
    count=$(( count + 1 ))
  done
  echo "ok: 10 of 10 clicks of $ms ms"
done
close_window
wait_for_end
