# Shared by the round-trip tests: the program runs in a window with
# --record, then the recording is replayed headless in a fresh folder, and
# the two runs must leave the same files, the same log and the same status.
# Sourced after setting: program (path), drevin (path), name (window title).

source "$(dirname "${BASH_SOURCE[0]}")/window_lib.sh"

# The session's folder (made with drevin init unless there) is kept as it
# was, for the replay to start from the same files.
start_recording() {
  [ -d "$tmp/live" ] || "$drevin" init "$tmp/live" >/dev/null || fail "drevin init"
  cp -a "$tmp/live" "$tmp/start"
  start_in_window "$tmp/live" --record "$tmp/rec.txt"
}

# The recording replayed headless in a copy of the starting folder ends the same
# way (status 0, as the session ended) and leaves the same files and log.
replay_and_compare() {
  local written="$1"  # a file the session must have written
  grep -q '^press \|^mouse ' "$tmp/rec.txt" || fail "the recording holds no input"
  cp -a "$tmp/start" "$tmp/replay"
  local status=0
  (cd "$tmp/replay" && exec timeout 60 "$program" --headless --script "$tmp/rec.txt" --log "$tmp/replay.log" \
      >"$tmp/replay.out" 2>"$tmp/replay.err") || status=$?
  [ "$status" = 0 ] || fail "the replay ended with status $status"
  [ -n "$(find "$tmp/live" -maxdepth 1 -iname "$written")" ] || fail "the session wrote no $written"
  diff -r "$tmp/live" "$tmp/replay" || fail "the replay left other files than the session"
  diff "$live_log" "$tmp/replay.log" >"$tmp/log.diff" || { cat "$tmp/log.diff"; fail "the replay's log differs"; }
}
