#!/usr/bin/env bash
# Tavorin in a real window where it meets the desktop: a last text screen
# kept until a key, keys with Shift that a PC would ignore, a screenshot
# into the game folder, and the question before a close.
#   desktop_test.sh TAVORIN DREVIN   (inside xvfb-run, as CTest runs it)
set -u
tavorin="$(realpath "$1")"
drevin="$(realpath "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
name=Tavorin
program="$tavorin"
source "$here/../common/window_lib.sh"
command -v xwininfo >/dev/null || { echo "no xwininfo: skipped"; exit 77; }

window_named() {  # the newest visible window whose title holds the text, waited for
  local found=""
  for _ in $(seq 1 40); do
    found="$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1 || true)"
    [ -n "$found" ] && break
    sleep 0.25
  done
  echo "$found"
}

still_running() { kill -0 "$pid" 2>/dev/null; }

# The question's box, waited for (xdotool does not see its name; xwininfo does).
question_box() {
  local found=""
  for _ in $(seq 1 40); do
    found="$(xwininfo -root -tree 2>/dev/null | awk '/"Quit Tavorin\?"/ { print $1; exit }')"
    [ -n "$found" ] && break
    sleep 0.25
  done
  echo "$found"
}

# 1. No support files: the message stays in the window until a key.
mkdir -p "$tmp/empty"
(cd "$tmp/empty" && SDL_AUDIODRIVER=dummy exec timeout 60 "$program" >"$tmp/empty.out" 2>"$tmp/empty.err") &
pid=$!
held="$(window_named "press a key to close")"
[ -n "$held" ] || fail "the last text screen did not stay with \"press a key to close\""
still_running || fail "Tavorin ended before a key"
grep -q . "$tmp/empty.out" || fail "the message is not on standard output too"
xdotool windowfocus --sync "$held" 2>/dev/null || true
xdotool key space
wait_for_end
echo "ok: the last text screen stayed until a key"

# 2. The editor itself.
start_in_window "$tmp/game"
type_keys a  # past the title
type_keys shift+F10 alt+F10
still_running || fail "Shift+F10 or Alt+F10 ended Tavorin"
echo "ok: Shift+F10 and Alt+F10 are not F10"

type_keys ctrl+F12
shot="$(cd "$tmp/game" && ls drevin-shot-*.png 2>/dev/null | head -n 1)"
[ -n "$shot" ] || fail "Ctrl+F12 wrote no screenshot"
[ "$(file -b "$tmp/game/$shot" | cut -d, -f1-3)" = "PNG image data, 320 x 200, 8-bit colormap" ] ||
  fail "the screenshot is $(file -b "$tmp/game/$shot")"
grep -q "$shot" "$tmp/live.err" || fail "the screenshot's name is not on standard error"
echo "ok: $shot"

"$x_window" close "$window"
box="$(question_box)"
[ -n "$box" ] || fail "closing the window did not ask"
xdotool windowfocus --sync "$box" 2>/dev/null || true
xdotool key Escape
for _ in $(seq 1 20); do
  xwininfo -root -tree 2>/dev/null | grep -q '"Quit Tavorin?"' || break
  sleep 0.25
done
xwininfo -root -tree 2>/dev/null | grep -q '"Quit Tavorin?"' && fail "Escape left the question up"
sleep 0.5
still_running || fail "Go back ended Tavorin"
echo "ok: the question, and Go back"

"$x_window" close "$window"
box="$(question_box)"
[ -n "$box" ] || fail "the second close did not ask"
"$x_window" close "$box"  # closing the question too: quit
wait_for_end
echo "ok: a second close quits with status 0"
exit 0
