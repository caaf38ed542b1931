#!/usr/bin/env bash
# What the window host costs while the program only waits for input: under
# a virtual X server, start a waiting program, measure its CPU use over a
# stretch of seconds (from /proc/PID/stat) and its memory, and the time from
# start to the first frame when the program reports it.
#
#   bench/window_idle.sh [--build DIR] [--program PATH] [--dir GAMEDIR]
#                        [--seconds N] [--loop keys|mouse|pulse] [-- HOST OPTIONS]
#
# Default program: window_idle_probe from the build folder (tests/platform/sdl/),
# which draws a picture and then waits for keys (or, with --loop mouse,
# polls the mouse and pauses 80 ms, like the palette editor; with --loop
# pulse, steps a colour at every key poll, like the name-entry dialog).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build/default}"
program=""
dir=""
seconds=10
loop=keys
host_options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --program) program="$2"; shift 2 ;;
    --dir) dir="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --loop) loop="$2"; shift 2 ;;
    --) shift; host_options=("$@"); break ;;
    *) echo "window_idle.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -n "$program" ] || program="$build/tests/platform/sdl/window_idle_probe"
[ -x "$program" ] || { echo "window_idle.sh: no program at $program (build window_idle_probe first)" >&2; exit 2; }
program="$(realpath "$program")"  # it runs from the game folder

if [ -z "${WINDOW_IDLE_INNER:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "window_idle.sh: xvfb-run is needed" >&2; exit 2; }
  args=(--program "$program" --seconds "$seconds" --loop "$loop")
  [ -n "$dir" ] && args+=(--dir "$dir")
  exec env WINDOW_IDLE_INNER=1 xvfb-run -a -n 150 -s "-screen 0 1280x1024x24" "$0" "${args[@]}" -- "${host_options[@]}"
fi

# ---- inside the virtual X server
[ -n "$dir" ] && cd "$dir"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
tick_hz="$(getconf CLK_TCK)"

cpu_ticks() {  # utime + stime of the process, in clock ticks
  local stat
  stat="$(cat "/proc/$1/stat")"
  stat="${stat##*) }"  # after the command name, which may hold spaces
  # shellcheck disable=SC2086
  set -- $stat
  echo $(( ${12} + ${13} ))
}

started_ns="$(date +%s%N)"
DREVIN_PROBE_LOOP="$loop" "$program" "${host_options[@]}" 2>"$log" >/dev/null &
pid=$!

first_frame_ms="n/a"
for _ in $(seq 1 100); do
  if line="$(grep -m1 '^first-frame-ns ' "$log")"; then
    first_frame_ms=$(( (${line#first-frame-ns } - started_ns) / 1000000 ))
    break
  fi
  kill -0 "$pid" 2>/dev/null || { echo "window_idle.sh: the program ended early:" >&2; cat "$log" >&2; exit 1; }
  sleep 0.1
done

sleep 1  # let start-up settle
before="$(cpu_ticks "$pid")"
sleep "$seconds"
after="$(cpu_ticks "$pid")"
rss_kb="$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")"
peak_kb="$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")"

# End it the way a person would (Esc, or both buttons for the mouse loop);
# if it does not go, stop it.
if command -v xdotool >/dev/null; then
  if [ "$loop" = mouse ]; then xdotool mousedown 1 mousedown 3 >/dev/null 2>&1 || true
  else xdotool key Escape >/dev/null 2>&1 || true; fi
fi
for _ in $(seq 1 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && kill "$pid"
wait "$pid" 2>/dev/null || true

awk -v t="$((after - before))" -v hz="$tick_hz" -v s="$seconds" -v rss="$rss_kb" -v peak="$peak_kb" \
    -v ff="$first_frame_ms" -v prog="$(basename "$program")" -v loop="$loop" 'BEGIN {
  if (prog == "window_idle_probe") prog = prog " (" loop " loop)"
  printf "program          %s\n", prog
  printf "cpu while idle   %.2f %% of one core over %d s\n", 100 * t / hz / s, s
  printf "memory           %.1f MB resident, %.1f MB peak\n", rss / 1024, peak / 1024
  printf "first frame      %s ms after start\n", ff
}'
