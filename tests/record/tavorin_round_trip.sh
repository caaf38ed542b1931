#!/usr/bin/env bash
# Tavorin recorded in a real window while xdotool types at it (a title key,
# Esc for the menu, Fill pit, Save As WINTEST, F10), then the recording
# replayed headless: both must write the same WINTEST.SEN.
#   tavorin_round_trip.sh TAVORIN DREVIN   (inside xvfb-run; 77 = skipped)
set -uo pipefail
program="$(realpath "$1")"
drevin="$(realpath "$2")"
name=Tavorin
source "$(dirname "$0")/session_lib.sh"

start_recording
type_keys a                      # ends the title screen
sleep 1
type_keys Escape Down Down Down Down Down Down Down Down Return   # Fill pit
sleep 0.5
type_keys Escape Down Down Down Return                            # Save As
sleep 0.5
type_keys W I N T E S T Return
sleep 1
type_keys F10
wait_for_end
replay_and_compare WINTEST.SEN
echo "ok: the replay wrote the same WINTEST.SEN"
