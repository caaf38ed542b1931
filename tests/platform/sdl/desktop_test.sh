#!/usr/bin/env bash
# Tavorin in a real window where it meets the desktop: a last text screen
# kept until a key (Kolvane's too), keys with Shift that a PC would ignore, a screenshot
# into the game folder, the question before a close (drawn in the window,
# answered by key and by mouse), and signals that end it at any moment.
#   desktop_test.sh TAVORIN DREVIN KOLVANE   (inside xvfb-run, as CTest runs it)
set -u
tavorin="$(realpath "$1")"
drevin="$(realpath "$2")"
kolvane="$(realpath "$3")"
here="$(cd "$(dirname "$0")" && pwd)"
name=Tavorin
program="$tavorin"
source "$here/../../common/window_lib.sh"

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


# 1. No support files: the message stays in the window until a key. Kolvane
# checks before it looks at anything, so its window opens as it ends.
mkdir -p "$tmp/empty"
for editor in "$tavorin" "$kolvane"; do
  (cd "$tmp/empty" && SDL_AUDIODRIVER=dummy exec timeout 60 "$editor" >"$tmp/empty.out" 2>"$tmp/empty.err") &
  pid=$!
  held="$(window_named "press a key to close")"
  [ -n "$held" ] || fail "$(basename "$editor"): the last text screen did not stay with \"press a key to close\""
  still_running || fail "$(basename "$editor") ended before a key"
  grep -q . "$tmp/empty.out" || fail "$(basename "$editor"): the message is not on standard output too"
  xdotool windowfocus --sync "$held" 2>/dev/null || true
  xdotool key space
  wait_for_end
  echo "ok: $(basename "$editor"): the last text screen stayed until a key"
done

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
wait_for_question
type_keys Escape
for _ in $(seq 1 200); do question_up || break; sleep 0.05; done
question_up && fail "Escape left the question up"
still_running || fail "Go back ended Tavorin"
echo "ok: the question in the window, and Go back by key"

"$x_window" close "$window"
wait_for_question
point_at 240 108
click_button 1
for _ in $(seq 1 200); do question_up || break; sleep 0.05; done
question_up && fail "a click on Go back left the question up"
still_running || fail "Go back ended Tavorin"
echo "ok: Go back by mouse"

"$x_window" close "$window"
wait_for_question
point_at 40 108
click_button 1
wait_for_end
grep -q '^exit 0$' "$live_log" || fail "no exit line after Quit"
echo "ok: Quit by mouse ends with status 0"

# Signals end it at once, the question up or not, with the log's exit line
# and the journal's end.
for signal in TERM INT; do
  rm -f "$live_log"
  start_in_window "$tmp/game"
  type_keys a
  if [ "$signal" = TERM ]; then
    "$x_window" close "$window"
    wait_for_question
  fi
  kill -"$signal" "$pid"
  wait_for_end
  grep -q '^exit 0$' "$live_log" || fail "SIG$signal: no exit line in the log"
  echo "ok: SIG$signal ends it$([ "$signal" = TERM ] && echo " while the question is up")"
done
journals="$(grep -l '^# ended: ' "$XDG_STATE_HOME"/drevin/sessions/*.txt | wc -l)"
[ "$journals" -ge 4 ] || fail "only $journals journals have their end"
exit 0
