# Shared by the tests that drive a program in a real window (under
# xvfb-run) with xdotool: a scratch folder, starting the program in a game
# folder of our own support files, finding its window, keys and clicks at
# screen pixels, and waiting for it to end.
# Sourced after setting: program, drevin (paths), name (the window title).

[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
command -v xdotool >/dev/null || { echo "no xdotool: skipped"; exit 77; }

tmp="$(mktemp -d)"
# The window's backups and session journal stay in the scratch folder.
export XDG_STATE_HOME="$tmp/state"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$tmp"/*.out "$tmp"/*.err; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; }; done
  [ -f "$tmp/rec.txt" ] && { echo "--- the recording"; cat "$tmp/rec.txt"; }
  exit 1
}

# start_in_window FOLDER [HOST OPTIONS]: makes FOLDER with drevin init and
# starts the program there; sets pid, window, WIDTH and HEIGHT.
start_in_window() {
  local dir="$1"
  shift
  "$drevin" init "$dir" >/dev/null || fail "drevin init"
  (cd "$dir" && SDL_AUDIODRIVER=dummy exec timeout 80 "$program" "$@" >"$tmp/live.out" 2>"$tmp/live.err") &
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
  eval "$(xdotool getwindowgeometry --shell "$window")"  # WIDTH, HEIGHT
}

# Each key in turn, with time for the program to take it.
type_keys() {
  for key in "$@"; do
    xdotool windowfocus "$window" 2>/dev/null || true
    xdotool key --clearmodifiers "$key"
    sleep 0.4
  done
}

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

# A press of mouse button N that Kolvane's 80 ms main loop cannot miss.
mouse_press() {
  xdotool mousedown "$1"
  sleep 0.4
  xdotool mouseup "$1"
  sleep 1
}

# Kolvane: a right click on the menu row opens the menu, another chooses it.
menu_command() {
  point_at 300 "$1"
  mouse_press 3
  point_at 300 "$1"
  mouse_press 3
  sleep 1
}

# The program must end by itself, with status 0.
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
