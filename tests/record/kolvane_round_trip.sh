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

start_recording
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
