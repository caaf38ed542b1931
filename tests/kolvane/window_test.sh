#!/usr/bin/env bash
# Kolvane in a real window: leave the title with a key, turn the palette
# grey with MakeGry, Save, Quit; then every entry of DREVIN.PAL must be grey.
# Usage (under xvfb-run): window_test.sh KOLVANE DREVIN
set -u
kolvane=$(realpath "$1")
drevin=$(realpath "$2")
name=Kolvane
program="$kolvane"
source "$(dirname "$0")/../common/window_lib.sh"

start_in_window "$tmp/game"
echo "window $window: ${WIDTH}x${HEIGHT}"
point_at 20 190
type_keys space
wait_for_log '"DREVIN.PAL"'      # the title is gone, the palette loaded
menu_command 65                   # MakeGry
menu_command 25                   # Save
menu_command 145 quit             # Quit
wait_for_end

cd "$tmp/game" || fail "no game folder"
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
