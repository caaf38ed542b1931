#!/usr/bin/env bash
# Kolvane recorded in a real window while xdotool works it: keys the main
# loop and the file chooser ignore, quick clicks and a held slider arrow,
# the chooser's held scroll, MakeGry, Save, and closing the window; then
# the recording replayed headless must leave the same DREVIN.PAL, the same
# log and the same status.
#   kolvane_round_trip.sh KOLVANE DREVIN   (inside xvfb-run; 77 = skipped)
set -uo pipefail
program="$(realpath "$1")"
drevin="$(realpath "$2")"
name=Kolvane
source "$(dirname "$0")/../common/session_lib.sh"

"$drevin" init "$tmp/live" >/dev/null || fail "drevin init"
for n in $(seq -w 1 12); do cp "$tmp/live/DREVIN.PAL" "$tmp/live/P$n.PAL"; done
start_recording
point_at 20 190
type_keys space
wait_for_log '"DREVIN.PAL"'
type_keys a b c                  # the main loop throws keys away
reds() { grep -c '^print 1 14 ' "$live_log"; }
printed=$(reds)
red_printed() { [ "$(reds)" -gt "$printed" ]; }
point_at 120 92
click_button 1                   # red 0
wait_until "red printed" red_printed
point_at 120 18
xdotool mousedown 1; sleep 1.5; xdotool mouseup 1   # the up arrow held
menu_command 15 chooser          # Load: the chooser opens
type_keys x y z                  # the chooser reads only the mouse
point_at 188 56
xdotool mousedown 1; sleep 1; xdotool mouseup 1     # its down button held
point_at 188 90
then_wait 100 10 101 102 long_click_button 1         # cancel
menu_command 65                  # MakeGry
menu_command 25                  # Save
close_window
wait_for_end
grep -q '^close' "$tmp/rec.txt" || fail "the recording does not end with the window closed"
replay_and_compare DREVIN.PAL
# The session did change the palette: MakeGry left every entry grey.
cmp -s "$tmp/live/DREVIN.PAL" <("$drevin" init "$tmp/fresh" >/dev/null && cat "$tmp/fresh/DREVIN.PAL") &&
  fail "DREVIN.PAL is still the one drevin init wrote"
echo "ok: the replay wrote the same DREVIN.PAL and log, and ended the same"
