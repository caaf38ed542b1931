# Shared by the tests that drive a program in a real window (under
# xvfb-run) with xdotool: a scratch folder, starting the program in a game
# folder of our own support files, finding its window, keys and clicks at
# screen pixels, waiting for what the program shows (a log line, a changed
# part of the picture), and waiting for it to end. Nothing waits a fixed
# time for the program.
# Sourced after setting: program, drevin (paths), name (the window title);
# X_WINDOW names the tests' x_window tool.

[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
command -v xdotool >/dev/null || { echo "no xdotool: skipped"; exit 77; }
x_window="${X_WINDOW:-}"
[ -x "$x_window" ] || { echo "no x_window tool: skipped"; exit 77; }

# shellcheck source=tests/common/window_picture.sh
source "$(dirname "${BASH_SOURCE[0]}")/window_picture.sh"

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
  [ -f "$live_log" ] && { echo "--- the end of the log"; tail -n 5 "$live_log"; }
  [ -f "$tmp/rec.txt" ] && { echo "--- the recording"; cat "$tmp/rec.txt"; }
  exit 1
}

# Polls until the command succeeds; fails the test after 30 s.
wait_until() {
  local what="$1"
  shift
  for _ in $(seq 1 600); do
    "$@" && return 0
    sleep 0.05
  done
  fail "waited 30 s for $what"
}

# The session's event log (--log), written as the program goes.
live_log="$tmp/live.log"
log_has() { grep -q -- "$1" "$live_log" 2>/dev/null; }
wait_for_log() { wait_until "the log line \"$1\"" log_has "$1"; }

# start_in_window FOLDER [HOST OPTIONS]: makes FOLDER with drevin init and
# starts the program there with its log in live_log; sets pid, window,
# WIDTH and HEIGHT once the program has set its graphics mode.
start_in_window() {
  local dir="$1"
  shift
  [ -d "$dir" ] || "$drevin" init "$dir" >/dev/null || fail "drevin init"
  # --foreground: a signal sent to $pid reaches the program once; timeout
  # otherwise sends it again to its whole group, and the second can come
  # after the program has ended its window and let go of its handler.
  (cd "$dir" && SDL_AUDIODRIVER=dummy exec timeout --foreground 80 "$program" --log "$live_log" "$@" \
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
  wait_for_log "^mode 13h"
  eval "$(xdotool getwindowgeometry --shell "$window")"  # WIDTH, HEIGHT
}

# The keys in turn; the program takes them from its keyboard buffer.
type_keys() {
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key --clearmodifiers --delay 20 "$@"
}

# A fingerprint of the screen rectangle X Y W H (screen pixels) as the
# window shows it.
area_hash() {
  local x1 y1 x2 y2
  read -r x1 y1 < <(to_window "$1" "$2")
  read -r x2 y2 < <(to_window $(( $1 + $3 - 1 )) $(( $2 + $4 - 1 )))
  "$x_window" hash "$window" "$x1" "$y1" $(( x2 - x1 + 1 )) $(( y2 - y1 + 1 ))
}
area_differs() { [ "$(area_hash "$1" "$2" "$3" "$4")" != "$5" ]; }

# then_wait X Y W H COMMAND...: runs the command, then waits until the
# program has drawn something new in that rectangle.
then_wait() {
  local x="$1" y="$2" w="$3" h="$4" before
  shift 4
  before="$(area_hash "$x" "$y" "$w" "$h")"
  "$@"
  wait_until "a change at $x,$y ${w}x$h" area_differs "$x" "$y" "$w" "$h" "$before"
}

# A person's click of mouse button N: down for a fifth of a second.
click_button() {
  xdotool mousedown "$1"
  sleep 0.2
  xdotool mouseup "$1"
}

# A press longer than the pauses of Kolvane's chooser (300 ms after each
# scroll step), so it cannot fall into one.
long_click_button() {
  xdotool mousedown "$1"
  sleep 0.5
  xdotool mouseup "$1"
}

wait_for_question() {
  for _ in $(seq 1 300); do
    question_up && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  fail "closing the window did not ask"
}

# Closes the window as a window manager's close button does; the window
# asks first, and Q answers Quit.
close_window() {
  "$x_window" close "$window"
  wait_for_question || return 0  # it ended without asking
  type_keys q
}

point_at() {
  # shellcheck disable=SC2046
  xdotool mousemove --window "$window" $(to_window "$1" "$2")
}

# steady X Y W H: waits until the rectangle shows the same twice a tenth
# of a second apart (frames come every sixtieth), and prints its hash.
steady() {
  local before after
  before="$(area_hash "$@")"
  for _ in $(seq 1 300); do
    sleep 0.1
    after="$(area_hash "$@")"
    [ "$after" = "$before" ] && { echo "$after"; return 0; }
    before="$after"
  done
  fail "the picture at $1,$2 ${3}x$4 never came to rest"
}
area_is() { [ "$(area_hash "$1" "$2" "$3" "$4")" = "$5" ]; }

# Kolvane: menu_command ROW [then]: with the pointer on the menu row, a
# right click opens the menu and another chooses the command. Then, by
# default, waits until the menu column is empty again (the command is done);
# "chooser": until the file chooser is open; "quit": not at all.
kMenuColumn=(270 10 50 141)  # below the "Menu" title, which the first command clears
menu_command() {
  point_at 300 "$1"
  local closed
  closed="$(steady "${kMenuColumn[@]}")"
  then_wait "${kMenuColumn[@]}" click_button 3
  case "${2:-}" in
    chooser) then_wait 100 10 101 102 click_button 3 ;;
    quit) click_button 3 ;;
    *) click_button 3
       wait_until "the menu to close" area_is "${kMenuColumn[@]}" "$closed" ;;
  esac
}

# The program must end, by itself or by a closed window, with status 0.
wait_for_end() {
  local status=""
  for _ in $(seq 1 400); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" && status=0 || status=$?
      break
    fi
    sleep 0.05
  done
  pid=""
  [ "$status" = 0 ] || fail "$name did not end with status 0 (${status:-still running})"
}
