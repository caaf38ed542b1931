#!/usr/bin/env bash
# How long drevin sessions resume takes to bring a session back in the
# window (from the start until the window says the replay is done), next to
# the headless resume of the same journal. The session: Tavorin's editor
# with a move of the cursor every 300 looks (ten seconds at the pace of the
# window, where the editor waiting for a key looks 30 times a second),
# LOOPS times; it ends by F10, so its journal says how long it ran. It is
# made in the window in real time, so it takes as long as it says. Runs
# under its own virtual X server.
#
#   bench/window_resume.sh [BUILD_DIR] [LOOPS]   (default 3: about 30 s)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build/default}" && pwd)"
loops="${2:-3}"
tavorin="$build/tavorin/tavorin" drevin="$build/tools/drevin"
for tool in "$tavorin" "$drevin" "$build/tests/x_window"; do
  [ -x "$tool" ] || { echo "window_resume.sh: no $tool (build first)" >&2; exit 2; }
done
if [ -z "${WINDOW_RESUME_INNER:-}" ]; then
  exec env WINDOW_RESUME_INNER=1 X_WINDOW="$build/tests/x_window" \
      xvfb-run -a -n 185 -s "-noreset -screen 0 1024x768x24" "$0" "$build" "$loops"
fi

name=Tavorin program="$tavorin"
source "$here/tests/common/window_lib.sh"
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# The session: a window run of a script in real time, which its journal
# records step for step.
{
  echo "key a"
  for _ in $(seq 1 "$loops"); do echo "looks 300"; echo "key Right"; done
  echo "key F10"
} >"$tmp/session.txt"
"$drevin" init "$tmp/game" >/dev/null
(cd "$tmp/game" && SDL_AUDIODRIVER=dummy timeout 3600 "$tavorin" --script "$tmp/session.txt" >/dev/null 2>&1) || true
id="$("$drevin" sessions --json | grep -m1 -o '"id": "[a-z]*"' | cut -d'"' -f4)"
length="$("$drevin" sessions --json | grep -m1 -o '"length_s": [0-9.]*' | grep -o '[0-9.]*$')"
steps="$("$drevin" sessions resume "$id" "$tmp/count" --no-start 2>/dev/null | grep -o 'of [0-9]*,' | grep -o '[0-9]*')"

begin=$(now_ms)
timeout 120 "$drevin" sessions resume "$id" "$tmp/headless" --headless >/dev/null 2>&1 || true
headless=$(( $(now_ms) - begin ))

begin=$(now_ms)
(SDL_AUDIODRIVER=dummy exec timeout 900 "$drevin" sessions resume "$id" "$tmp/window" \
   >/dev/null 2>"$tmp/window.err") &
pid=$!
wait_replayed() {
  for _ in $(seq 1 90000); do
    grep -q "the script is replayed; carry on" "$tmp/window.err" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.01
  done
  return 1
}
wait_replayed || fail "the window resume did not finish its replay"
window=$(( $(now_ms) - begin ))
printf 'a session of %s s (%s steps): resumed in the window in %d.%03d s, headless in %d.%03d s\n' \
  "$length" "$steps" $(( window / 1000 )) $(( window % 1000 )) $(( headless / 1000 )) $(( headless % 1000 ))
