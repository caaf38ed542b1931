# Shared by the round-trip tests: the program runs in a window with
# --record, then the recording is replayed headless in a fresh folder and
# the two folders compared.
# Sourced after setting: program (path), drevin (path), name (window title).

source "$(dirname "${BASH_SOURCE[0]}")/../common/window_lib.sh"

start_recording() { start_in_window "$tmp/live" --record "$tmp/rec.txt"; }

# The recording replayed headless in a second fresh folder ends the same
# way and leaves the same files, byte for byte.
replay_and_compare() {
  local written="$1"  # a file the session must have written
  grep -q '^key \|^down ' "$tmp/rec.txt" || fail "the recording holds no input"
  "$drevin" init "$tmp/replay" >/dev/null || fail "drevin init"
  local status=0
  (cd "$tmp/replay" && exec timeout 60 "$program" --headless --script "$tmp/rec.txt" \
      >"$tmp/replay.out" 2>"$tmp/replay.err") || status=$?
  [ "$status" = 0 ] || fail "the replay ended with status $status"
  [ -n "$(find "$tmp/live" -maxdepth 1 -iname "$written")" ] || fail "the session wrote no $written"
  diff -r "$tmp/live" "$tmp/replay" || fail "the replay left other files than the session"
}
