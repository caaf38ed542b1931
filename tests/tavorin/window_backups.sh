#!/usr/bin/env bash
# Tavorin in a real window, driven by xdotool, saves over T.SEN twice. The
# window keeps the backups in the state folder by itself, and drevin restore
# puts each version back byte for byte. The window also kept the session's
# journal: drevin sessions lists it, and replayed headless in a fresh folder
# it leaves the same files as the session did.
#   window_backups.sh TAVORIN DREVIN   (inside xvfb-run; 77 = skipped)
set -uo pipefail
program="$(realpath "$1")"
drevin="$(realpath "$2")"
name=Tavorin
source "$(dirname "$0")/../common/window_lib.sh"  # tmp, XDG_STATE_HOME in it, fail
source "$(dirname "$0")/backups_lib.sh"

# Waits until T.SEN holds what the Nth save leaves.
wait_for_save() {
  for _ in $(seq 1 100); do
    cmp -s "$tmp/live/T.sen" "$tmp/expected/$1" && return 0
    kill -0 "$pid" 2>/dev/null || fail "$name ended before save $1"
    sleep 0.2
  done
  fail "save $1 did not reach T.SEN"
}

make_expected_files
start_in_window "$tmp/live"
type_keys a
type_keys Escape Down Down Down Down Down Down Down Down Return   # Fill pit
type_keys Escape Down Down Down Return T Return                   # Save As T
wait_for_save 1
type_keys Escape Down Down Down Down Down Down Down Return        # Clear pit
type_keys Escape Down Down Return                                 # Save
wait_for_save 2
type_keys space Escape Down Down Return                           # a block, Save
wait_for_save 3
type_keys F10
wait_for_end
cp -r "$tmp/live" "$tmp/session-left"

# The journal: listed, and replayed to the same files.
"$drevin" sessions >"$tmp/sessions.out" || fail "drevin sessions"
grep -q "  tavorin  .* s  exit 0  $tmp/live\$" "$tmp/sessions.out" || fail "not listed: $(cat "$tmp/sessions.out")"
journal="$(find "$XDG_STATE_HOME/drevin/sessions" -name '*-tavorin-*.txt')"
[ "$(echo "$journal" | wc -l)" = 1 ] && [ -f "$journal" ] || fail "not one journal: $journal"
"$drevin" init "$tmp/replay" >/dev/null || fail "drevin init"
(cd "$tmp/replay" && timeout 60 "$program" --headless --script "$journal" >/dev/null 2>"$tmp/replay.err") ||
  fail "the journal's replay failed: $(cat "$tmp/replay.err")"
diff -r "$tmp/session-left" "$tmp/replay" || fail "the journal's replay left other files than the session"

# The backups, in the state folder without being asked.
restore_each "$tmp/live"
echo "ok: the window kept each version and the journal replays the session"
