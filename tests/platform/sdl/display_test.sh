#!/usr/bin/env bash
# Where the window meets no display, and a display that goes away: no
# display (DISPLAY unset, a display no server answers, a host name that
# is none) is one line naming what was tried and what to do instead (this
# checkout's run script for the page), with status 2; an X server that dies under a running Tavorin ends the run as a
# closed window does, with the log's exit line and the journal's end, and
# drevin sessions tells why.
#   display_test.sh TAVORIN DREVIN CHECKOUT   (starts an X server of its own)
set -u
tavorin="$(realpath "$1")"
drevin="$(realpath "$2")"
checkout="$(realpath "$3")"
command -v Xvfb >/dev/null || { echo "no Xvfb: skipped"; exit 77; }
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
"$drevin" init "$tmp/game" >/dev/null || fail "drevin init"
cd "$tmp/game" || fail "no game folder"

free_display() {
  for n in $(seq 241 299); do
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

# 2. The display goes away under a running Tavorin.
Xvfb ":$n" -nolisten tcp -screen 0 800x600x24 >/dev/null 2>&1 &
server=$!
for _ in $(seq 1 200); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
DISPLAY=":$n" timeout 60 "$tavorin" --log "$tmp/live.log" >/dev/null 2>"$tmp/live.err" &
pid=$!
for _ in $(seq 1 400); do grep -q '^mode 13h' "$tmp/live.log" 2>/dev/null && break; sleep 0.05; done
grep -q '^mode 13h' "$tmp/live.log" || fail "Tavorin did not start"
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
