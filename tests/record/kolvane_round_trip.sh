#!/usr/bin/env bash
# Kolvane recorded in a real window while xdotool works its mouse (a key
# for the title, then right clicks: the menu and MakeGry, Save, Quit), then
# the recording replayed headless: both must write the same DREVIN.PAL.
#   kolvane_round_trip.sh KOLVANE DREVIN   (inside xvfb-run; 77 = skipped)
set -uo pipefail
program="$(realpath "$1")"
drevin="$(realpath "$2")"
name=Kolvane
source "$(dirname "$0")/session_lib.sh"

# Screen pixel (x, y) to window coordinates: the 320 x 200 picture shown
# 4:3 (as 320 x 240), centred, at the largest integer zoom that fits.
to_window() {
  awk -v W="$WIDTH" -v H="$HEIGHT" -v x="$1" -v y="$2" 'BEGIN {
      if (W * 3 > H * 4) { pw = H * 4 / 3; ph = H } else { pw = W; ph = W * 3 / 4 }
      s = int(pw / 320); if (s >= 1) { pw = 320 * s; ph = 240 * s }
      ox = (W - pw) / 2; oy = (H - ph) / 2
      printf "%d %d\n", ox + (x + 0.5) * pw / 320, oy + (y + 0.5) * ph / 200
  }'
}

point_at() {
  # shellcheck disable=SC2046
  xdotool mousemove --window "$window" $(to_window "$1" "$2")
  sleep 0.5
}

# A press the program's 80 ms main loop cannot miss.
right_click() {
  xdotool mousedown 3
  sleep 0.4
  xdotool mouseup 3
  sleep 1
}

# A right click on the row opens the menu, another chooses it.
menu_command() {
  point_at 300 "$1"
  right_click
  point_at 300 "$1"
  right_click
  sleep 1
}

start_recording
eval "$(xdotool getwindowgeometry --shell "$window")"  # WIDTH, HEIGHT
point_at 20 190
xdotool key space
sleep 2
menu_command 65   # MakeGry
sleep 1
menu_command 25   # Save
sleep 1
menu_command 145  # Quit
wait_for_end
grep -q '^down right' "$tmp/rec.txt" || fail "the recording holds no right click"
replay_and_compare DREVIN.PAL
# The session did change the palette: MakeGry left every entry grey.
cmp -s "$tmp/live/DREVIN.PAL" <("$drevin" init "$tmp/fresh" >/dev/null && cat "$tmp/fresh/DREVIN.PAL") &&
  fail "DREVIN.PAL is still the one drevin init wrote"
echo "ok: the replay wrote the same DREVIN.PAL"
