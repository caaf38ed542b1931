#!/usr/bin/env bash
# Tavorin in a real window under Xvfb: a title key, Esc for the menu, down
# to Fill pit, Enter, then Save As with a name, Enter, F10; then the bytes of
# the file written.
#   window_test.sh TAVORIN DREVIN
# Run it inside xvfb-run (CTest does); exits 77 (skipped) without a display.
set -euo pipefail
tavorin="$(realpath "$1")"
drevin="$(realpath "$2")"

name=Tavorin
program="$tavorin"
source "$(dirname "$0")/../common/window_lib.sh"

start_in_window "$tmp/game"
then_wait 0 0 320 24 type_keys a                  # the title ends: the panel shows
then_wait 264 24 56 160 type_keys Escape          # the menu
then_wait 143 28 110 147 type_keys Down Down Down Down Down Down Down Down Return   # Fill pit
then_wait 40 95 211 46 type_keys Escape Down Down Down Return                     # Save As
then_wait 70 0 61 9 type_keys W I N T E S T Return   # the name is in the panel
type_keys F10
wait_for_end

cd "$tmp/game"
file="$(find . -maxdepth 1 -iname 'WINTEST.SEN' | head -n 1)"
[ -n "$file" ] || fail "WINTEST.SEN was not written"
[ "$(stat -c %s "$file")" = 1092 ] || fail "WINTEST.SEN is not 1092 bytes"

# The grid: one line of 15 cells per pit row.
expected_row() {
  local r=$1 c v line=""
  for c in $(seq 0 14); do
    v=0
    if [ "$r" -le 22 ] && { [ "$c" = 0 ] || [ "$c" = 11 ]; }; then v=1; fi
    if [ "$r" = 22 ] && [ "$c" -le 11 ]; then v=1; fi
    if [ "$r" -ge 2 ] && [ "$r" -le 21 ] && [ "$c" -ge 1 ] && [ "$c" -le 9 ]; then v=3; fi
    line+="$v "
  done
  echo "${line% }"
}
actual_grid="$(head -c 810 "$file" | od -An -v -tu2 -w30 | awk '{$1=$1; print}')"
expected_grid="$(for r in $(seq 0 26); do expected_row "$r"; done)"
[ "$actual_grid" = "$expected_grid" ] || {
  echo "grid differs"; diff <(echo "$expected_grid") <(echo "$actual_grid") || true; exit 1; }

expect_bytes() {  # offset, text
  local got
  got="$(tail -c +"$(( $1 + 1 ))" "$file" | head -c "${#2}")"
  [ "$got" = "$2" ] || { echo "bytes at $1: '$got', expected '$2'"; exit 1; }
}
expect_bytes 810 "New Senerio                   "
expect_bytes 848 "drevin.pal          "
expect_bytes 897 "1. 04/11/94Harold Bexwick    350 350000"
expect_bytes 1053 "5. 04/21/94Ol' Rufus         390 390000"
header="$(tail -c +841 "$file" | head -c 8 | od -An -v -tu1 | awk '{$1=$1; print}')"
filler="$(tail -c +869 "$file" | head -c 29 | od -An -v -tu1 | tr -s ' \n' ' ' | awk '{$1=$1; print}')"
[ "$header" = "0 0 0 0 0 0 0 0" ] || { echo "options not 0: $header"; exit 1; }
[ "$filler" = "$(printf '0 %.0s' $(seq 1 29) | sed 's/ $//')" ] || { echo "filler not 0: $filler"; exit 1; }
echo "window test passed"
