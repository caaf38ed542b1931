#!/usr/bin/env bash
# A headless Tavorin session with --backups saves over T.SEN twice; drevin
# restore then puts each version back byte for byte. Without --backups a
# headless run keeps nothing anywhere.
#   headless_backups.sh TAVORIN DREVIN
set -uo pipefail
program="$(realpath "$1")"
drevin="$(realpath "$2")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export XDG_STATE_HOME="$tmp/state"
fail() {
  echo "FAIL: $*"
  exit 1
}
source "$(dirname "$0")/backups_lib.sh"

make_expected_files
[ -e "$tmp/state" ] && fail "a headless run without --backups kept something in the state folder"

"$drevin" init "$tmp/live" >/dev/null || fail "drevin init"
(cd "$tmp/live" && "$program" --headless --script "$tmp/steps3.txt" --backups ../kept >/dev/null 2>"$tmp/live.err") ||
  fail "the session failed: $(cat "$tmp/live.err")"
[ -s "$tmp/live.err" ] && fail "the session said: $(cat "$tmp/live.err")"
cmp "$tmp/live/T.sen" "$tmp/expected/3" || fail "the session did not save what it should"
restore_each "$tmp/live" --backups "$tmp/kept"
[ -e "$tmp/state" ] && fail "--backups DIR kept something in the state folder too"
echo "ok: each version came back byte for byte"
