# Shared by the round-trip tests: start a program in a window with
# --record, find its window, wait for it to end, replay the recording
# headless in a fresh folder and compare the two folders.
# Sourced after setting: program (path), drevin (path), name (window title).

[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
command -v xdotool >/dev/null || { echo "no xdotool: skipped"; exit 77; }

tmp="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$tmp"/*.out "$tmp"/*.err; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; }; done
  [ -f "$tmp/rec.txt" ] && { echo "--- the recording"; cat "$tmp/rec.txt"; }
  exit 1
}

# A game folder of our own support files, and the program recording in it.
start_recording() {
  "$drevin" init "$tmp/live" >/dev/null || fail "drevin init"
  (cd "$tmp/live" && SDL_AUDIODRIVER=dummy exec timeout 80 "$program" --record "$tmp/rec.txt" \
      >"$tmp/live.out" 2>"$tmp/live.err") &
  pid=$!
  window=""
  for _ in $(seq 1 60); do
    window="$(xdotool search --onlyvisible --name "$name" 2>/dev/null | tail -n 1 || true)"
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "$name ended before its window showed"
    sleep 0.5
  done
  [ -n "$window" ] || fail "no $name window"
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowactivate "$window" 2>/dev/null || true
  sleep 1
}

# The recording program must end by itself, with status 0.
wait_for_end() {
  local status=""
  for _ in $(seq 1 40); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" && status=0 || status=$?
      break
    fi
    sleep 0.5
  done
  pid=""
  [ "$status" = 0 ] || fail "$name did not end with status 0 (${status:-still running})"
}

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
