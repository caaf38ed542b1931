#!/usr/bin/env bash
# A backup the window cannot keep (a file stands where the backup folder
# should be) is said in the window's title, which a desktop launch shows
# where it shows no standard error, and the save over the old file is
# refused with the program's own "Disk full", the old file left whole.
#   window_backup_notice.sh TAVORIN DREVIN   (inside xvfb-run; 77 = skipped)
set -uo pipefail
program="$(realpath "$1")"
drevin="$(realpath "$2")"
name=Tavorin
source "$(dirname "$0")/../common/window_lib.sh"  # tmp, XDG_STATE_HOME in it, fail
source "$(dirname "$0")/backups_lib.sh"

expect_after 1
mkdir -p "$XDG_STATE_HOME/drevin"
echo "not a folder" >"$XDG_STATE_HOME/drevin/backups"
start_in_window "$tmp/live"
type_keys a
type_keys Escape Down Down Down Down Down Down Down Down Return   # Fill pit
type_keys Escape Down Down Down Return T Return                   # Save As T: a new file, nothing to keep
wait_until "the first save" cmp -s "$tmp/live/T.sen" "$tmp/expected/1"
type_keys Escape Down Down Down Down Down Down Down Return        # Clear pit
type_keys Escape Down Down Return                                 # Save over T.sen: no backup can be kept
wait_for_log "^error Disk full"
title_says() { xdotool getwindowname "$window" 2>/dev/null | grep -q "no backup of T.sen: left as it was"; }
wait_until "the title's notice" title_says
# A key ends the report (and one more closes the text it leaves): status 1.
status=""
for _ in $(seq 1 200); do
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" && status=0 || status=$?
    break
  fi
  type_keys space
  sleep 0.1
done
pid=""
[ "$status" = 1 ] || fail "$name did not end with the report's status 1 (${status:-still running})"
cmp "$tmp/live/T.sen" "$tmp/expected/1" || fail "the refused save changed T.sen"
grep -q 'DREVIN_SAVE_WITHOUT_BACKUP=1' "$tmp/live.err" || fail "standard error did not say how to agree"
echo "ok: the title said the backup failed and the old file stayed whole"
