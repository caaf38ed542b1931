#!/usr/bin/env bash
# Kolvane in a real window: leave the title with a key, turn the palette
# grey with MakeGry, Save, Quit; then every entry of DREVIN.PAL must be grey.
# Usage (under xvfb-run): window_test.sh KOLVANE DREVIN
set -u
kolvane=$(realpath "$1")
drevin=$(realpath "$2")
command -v xdotool >/dev/null || { echo "no xdotool: skipped"; exit 77; }

work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/kolvane.out" ] && cat "$work/kolvane.out"; exit 1; }

"$drevin" init "$work/game" >/dev/null || fail "drevin init"
cd "$work/game" || fail "no game folder"
"$kolvane" >"$work/kolvane.out" 2>&1 &
pid=$!

wid=
for _ in $(seq 1 60); do
    wid=$(xdotool search --onlyvisible --name Kolvane 2>/dev/null | tail -n 1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "kolvane ended before its window appeared"
    sleep 0.5
done
[ -n "$wid" ] || fail "no Kolvane window"
sleep 2

eval "$(xdotool getwindowgeometry --shell "$wid")"  # WIDTH, HEIGHT
echo "window $wid: ${WIDTH}x${HEIGHT}"

# The 320 x 200 picture shown 4:3 (as 320 x 240), centred, at the largest
# integer scale that fits; a window too small for scale 1 is fitted.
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
    xdotool mousemove --window "$wid" $(to_window "$1" "$2")
    sleep 0.5
}

# A press the 80 ms main loop cannot miss.
press() {
    xdotool mousedown "$1"
    sleep 0.4
    xdotool mouseup "$1"
    sleep 1
}

# Open the menu with a right click on the row, choose it with another.
menu_command() {
    point_at 300 "$1"
    press 3
    point_at 300 "$1"
    press 3
    sleep 1
}

xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowactivate "$wid" 2>/dev/null
point_at 20 190
xdotool key --window "$wid" space 2>/dev/null
xdotool key space
sleep 2

menu_command 65   # MakeGry
sleep 2
menu_command 25   # Save
sleep 2
menu_command 145  # Quit

for _ in $(seq 1 40); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
done
if kill -0 "$pid" 2>/dev/null; then fail "kolvane still running after Quit"; fi
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"

file=$(ls | grep -i '^drevin\.pal$' | head -n 1)
[ -n "$file" ] || fail "no DREVIN.PAL"
size=$(stat -c %s "$file")
[ "$size" -eq 876 ] || fail "DREVIN.PAL is $size bytes"
# Entries 0..144 from byte 7 on, red, green, blue, each 16-bit little-endian;
# the high byte of entry 144's blue is not stored.
od -An -v -tu1 -j7 "$file" | tr -s ' \n' '\n\n' | grep -v '^$' |
    awk '{ b[NR - 1] = $1 }
         END {
             bad = 0
             for (n = 1; n <= 144; n++) {
                 r = b[6 * n] + 256 * b[6 * n + 1]; g = b[6 * n + 2] + 256 * b[6 * n + 3]
                 bl = b[6 * n + 4] + 256 * (n < 144 ? b[6 * n + 5] : 0)
                 if (r != g || g != bl) { printf "entry %d is %d,%d,%d\n", n, r, g, bl; bad = 1 }
             }
             exit bad
         }' || fail "DREVIN.PAL is not grey"
echo "ok: DREVIN.PAL is grey"
exit 0
