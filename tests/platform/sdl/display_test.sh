#!/usr/bin/env bash
# Where the window meets no display, and a display that goes away: no
# display (DISPLAY unset, a display no server answers, a host name that
# is none) is one line naming what was tried and what to do instead (this
# checkout's run script for the page), with status 2; an X server that
# dies under a running Tavorin ends the run as a closed window does, with
# the log's exit line and the journal's end, and drevin sessions tells why;
# and once the connection is lost nothing waits on it: not the window's
# close after a SIGTERM, not a last text screen kept for reading, not the
# question a close asks.
#   display_test.sh TAVORIN DREVIN CHECKOUT   (starts X servers of its own)
# X_WINDOW names the tests' x_window tool.
set -u
tavorin="$(realpath "$1")"
drevin="$(realpath "$2")"
checkout="$(realpath "$3")"
x_window="${X_WINDOW:-}"
command -v Xvfb >/dev/null || { echo "no Xvfb: skipped"; exit 77; }
command -v xdotool >/dev/null || { echo "no xdotool: skipped"; exit 77; }
[ -x "$x_window" ] || { echo "no x_window tool: skipped"; exit 77; }
# shellcheck source=tests/common/window_picture.sh
source "$(dirname "$0")/../../common/window_picture.sh"
tmp="$(mktemp -d)"
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$tmp"/*.err "$tmp"/*.log; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}
export XDG_STATE_HOME="$tmp/state" SDL_AUDIODRIVER=dummy
"$drevin" init "$tmp/game" --quiet || fail "drevin init"
cd "$tmp/game" || fail "no game folder"

free_display() {
  local n
  for n in $(shuf -i 241-299); do  # in any order: tests started together seldom meet
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo "$n"; return; }
  done
}
n="$(free_display)"
[ -n "$n" ] || fail "no free display number"

# 1. No display: one line, status 2, nothing started.
for display in unset ":$n" "nonsense.invalid:0"; do
  if [ "$display" = unset ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY "$tavorin" >"$tmp/none.out" 2>"$tmp/none.err"
  else
    env -u WAYLAND_DISPLAY DISPLAY="$display" "$tavorin" >"$tmp/none.out" 2>"$tmp/none.err"
  fi
  status=$?
  [ "$status" = 2 ] || fail "display $display: status $status, not 2"
  [ "$(wc -l <"$tmp/none.err")" = 1 ] || fail "display $display: not one line"
  line="$(cat "$tmp/none.err")"
  case "$line" in
    "tavorin: cannot open a window: "*"; use --headless with a --script, or $checkout/run web for the browser") ;;
    *) fail "display $display: $line" ;;
  esac
  [ "$display" = unset ] || [[ "$line" == *"DISPLAY=$display"* ]] || fail "the line does not name $display: $line"
  echo "ok: display $display: $line"
done

# An X server of our own on a free display number, for DISPLAY: a number
# another test took meanwhile is left to it (the server there must be ours,
# its lock file says so).
start_server() {
  local attempt
  for attempt in 1 2 3 4 5; do
    n="$(free_display)"
    [ -n "$n" ] || fail "no free display number"
    Xvfb ":$n" -nolisten tcp -screen 0 800x600x24 >/dev/null 2>&1 &
    server=$!
    for _ in $(seq 1 200); do
      kill -0 "$server" 2>/dev/null || break
      if [ -e "/tmp/.X11-unix/X$n" ] && [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$server" ]; then
        export DISPLAY=":$n"
        return
      fi
      sleep 0.05
    done
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  done
  fail "no X server of our own would start"
}
# log_has FILE PATTERN [SECONDS]: waits until the log has the line (30 s).
log_has() {
  for _ in $(seq 1 $(( ${3:-30} * 20 ))); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
  return 1
}
# ends_with STATUS WHAT: Tavorin ($pid) ends by itself with that status
# within 5 s of the server's end (a Tavorin spinning on a dead connection
# never would).
ends_with() {
  local status=""
  for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" && status=0 || status=$?
      break
    fi
    sleep 0.05
  done
  if [ -z "$status" ]; then
    kill -KILL "$pid" 2>/dev/null
    fail "$2: Tavorin still runs 5 s after the display went away"
  fi
  [ "$status" = "$1" ] || fail "$2: status $status, not $1"
}

# 2. The display goes away under a running Tavorin.
start_server
timeout 60 "$tavorin" --log "$tmp/live.log" >/dev/null 2>"$tmp/live.err" &
pid=$!
log_has "$tmp/live.log" '^mode 13h' || fail "Tavorin did not start"
kill "$server"
wait "$server" 2>/dev/null
server=""
wait "$pid"
status=$?
[ "$status" = 0 ] || fail "status $status after the display went away, not 0 as for a closed window"
[ "$(tail -n 1 "$tmp/live.log")" = "exit 0" ] || fail "the log has no exit line"
journal="$(ls "$XDG_STATE_HOME"/drevin/sessions/*.txt)"
grep -q '^# ended: exit 0: the display went away$' "$journal" || fail "the journal's end: $(tail -n 2 "$journal")"
grep -q '^close$' "$journal" || fail "the journal has no close"
"$drevin" sessions >"$tmp/sessions.out" || fail "drevin sessions"
grep -q "  tavorin  .* s  the display went away  " "$tmp/sessions.out" || fail "drevin sessions: $(cat "$tmp/sessions.out")"
echo "ok: the display went away: exit 0 in the log, the journal's end, and drevin sessions says so"

# 3. SIGTERM as the display goes (a session logging out): the server stops,
# Tavorin is told to end and writes its exit line, then the server dies
# while the window closes. Each try must end, with status 0 as a closed
# window does.
for try in $(seq 1 10); do
  start_server
  rm -f "$tmp/term.log"
  "$tavorin" --log "$tmp/term.log" >/dev/null 2>"$tmp/term.err" &
  pid=$!
  log_has "$tmp/term.log" '^mode 13h' || fail "try $try: Tavorin did not start"
  kill -STOP "$server"
  kill -TERM "$pid"
  # It may be waiting on the stopped server already, before its exit line.
  log_has "$tmp/term.log" '^exit ' 5
  kill -KILL "$server"
  wait "$server" 2>/dev/null
  rm -f "/tmp/.X11-unix/X$n" "/tmp/.X$n-lock"  # what a killed server leaves behind
  server=""
  ends_with 0 "try $try"
  [ "$(tail -n 1 "$tmp/term.log")" = "exit 0" ] || fail "try $try: the log has no exit line"
done
echo "ok: SIGTERM as the display went away: 10 tries, each ended with status 0"

# 4. What the window waits on itself, the display going away meanwhile: the
# last text screen kept until a key (support files missing), and the
# question a close asks.
mkdir -p "$tmp/empty"
start_server
(cd "$tmp/empty" && exec "$tavorin" >/dev/null 2>"$tmp/held.err") &
pid=$!
held=""
for _ in $(seq 1 600); do
  held="$(xdotool search --onlyvisible --name "press a key to close" 2>/dev/null | tail -n 1)"
  [ -n "$held" ] && break
  sleep 0.05
done
[ -n "$held" ] || fail "the last text screen was not kept"
kill "$server"
wait "$server" 2>/dev/null
server=""
ends_with 0 "the last text screen"
echo "ok: the display went away under the last text screen"

start_server
"$tavorin" --log "$tmp/question.log" >/dev/null 2>"$tmp/question.err" &
pid=$!
log_has "$tmp/question.log" '^mode 13h' || fail "Tavorin did not start"
window="$(xdotool search --onlyvisible --name Tavorin | tail -n 1)"
eval "$(xdotool getwindowgeometry --shell "$window")"  # WIDTH, HEIGHT
"$x_window" close "$window"
asked=no
for _ in $(seq 1 600); do question_up && { asked=yes; break; }; sleep 0.05; done
[ "$asked" = yes ] || fail "closing the window did not ask"
kill "$server"
wait "$server" 2>/dev/null
server=""
ends_with 0 "the question"
echo "ok: the display went away under the question"
