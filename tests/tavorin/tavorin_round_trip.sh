#!/usr/bin/env bash
# Tavorin recorded in a real window while xdotool types at it: a title key,
# Fill pit, Save As WINTEST, an arrow held down long enough to repeat, a
# block erased, Save, and closing the window; then the recording replayed
# headless must leave the same WINTEST.SEN, the same log and the same
# status.
#   tavorin_round_trip.sh TAVORIN DREVIN   (inside xvfb-run; 77 = skipped)
set -uo pipefail
program="$(realpath "$1")"
drevin="$(realpath "$2")"
name=Tavorin
source "$(dirname "$0")/../common/session_lib.sh"

start_recording
then_wait 0 0 320 24 type_keys a                  # the title ends: the panel shows
then_wait 264 24 56 160 type_keys Escape          # the menu
then_wait 143 28 110 147 type_keys Down Down Down Down Down Down Down Down Return   # Fill pit
then_wait 40 95 211 46 type_keys Escape Down Down Down Return                     # Save As
then_wait 70 0 61 9 type_keys W I N T E S T Return   # the name is in the panel
xdotool keydown Down; sleep 0.6; xdotool keyup Down  # the cursor runs down the pit
then_wait 143 28 110 147 type_keys space             # a block goes
then_wait 264 24 56 160 type_keys Escape                    # the menu
then_wait 264 24 56 160 type_keys Down Down Return          # Save
close_window
wait_for_end
grep -q '^close' "$tmp/rec.txt" || fail "the recording does not end with the window closed"
replay_and_compare WINTEST.SEN
echo "ok: the replay wrote the same WINTEST.SEN and log, and ended the same"
