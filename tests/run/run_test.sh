#!/usr/bin/env bash
# ./run's words: the usage, the bad ones, and --game anywhere among the
# options, run with the programs of the build under test (DREVIN_RUN_BIN) so
# that nothing is installed or built here:
#   run_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$1"
build="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# run_words STATUS WORDS...: ./run with the words must end with STATUS;
# its output is left in $tmp/out and $tmp/err.
run_words() {
  local expected="$1" status=0
  shift
  DREVIN_RUN_BIN="$build" "$src/run" "$@" >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
  [ "$status" = "$expected" ] || { cat "$tmp/out" "$tmp/err"; fail "./run $*: status $status, expected $expected"; }
}

# The usage on the standard output, the complaint naming the bad word on the
# standard error.
run_words 0 --help
grep -q '^usage: ./run PROGRAM' "$tmp/out" || fail "--help printed no usage"
grep -q -- '--game DIR' "$tmp/out" || fail "the usage lacks --game"
grep -q -- '--headless' "$tmp/out" || fail "the usage lacks the host options"
[ ! -s "$tmp/err" ] || fail "--help wrote to the standard error"
# A slip is one line on the standard error naming it, pointing to --help;
# nothing on the standard output.
run_words 2
[ "$(wc -l <"$tmp/err")" = 1 ] && grep -q 'tavorin, kolvane or web (see ./run --help)$' "$tmp/err" ||
  { cat "$tmp/err"; fail "no program: not one line naming the programs"; }
[ ! -s "$tmp/out" ] || fail "no program: the standard output was written"
run_words 2 tavrin
[ "$(wc -l <"$tmp/err")" = 1 ] && grep -q '"tavrin".*(see ./run --help)$' "$tmp/err" ||
  { cat "$tmp/err"; fail "a wrong name: not one line naming it"; }
[ ! -s "$tmp/out" ] || fail "a wrong name: the standard output was written"
for words in "tavorin --game" "kolvane --headless --game" "tavorin --game="; do
  # shellcheck disable=SC2086
  run_words 2 $words
  grep -q -- '--game needs a folder' "$tmp/err" || { cat "$tmp/err"; fail "./run $words: no message"; }
  ! grep -q 'unbound\|line [0-9]' "$tmp/err" || fail "./run $words: a shell error"
done

# ./run drevin is the build's companion tool, in the folder ./run was
# started from (its backups are that folder's); its output is the tool's.
run_words 0 --help
grep -q -- '^  drevin ARGS' "$tmp/out" || fail "the usage lacks drevin"
mkdir "$tmp/tool"
(cd "$tmp/tool" && run_words 0 drevin --version)
grep -qx "drevin [0-9.]*" "$tmp/out" || { cat "$tmp/out" "$tmp/err"; fail "./run drevin --version: not drevin's version"; }
(cd "$tmp/tool" && XDG_STATE_HOME="$tmp/state" run_words 0 drevin backups)
grep -q "no backups of $tmp/tool " "$tmp/out" || { cat "$tmp/out"; fail "./run drevin did not run in the current folder"; }
run_words 2 drevin no-such-command
grep -q 'unknown command "no-such-command"' "$tmp/err" || { cat "$tmp/err"; fail "./run drevin: not drevin's own complaint"; }

# No display: one line that says how to run headless or in the browser, at
# once (nothing is built or set up first).
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DREVIN_RUN_BIN="$build" "$src/run" tavorin --game "$tmp/no-display" \
  >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
[ "$status" = 2 ] || { cat "$tmp/out" "$tmp/err"; fail "no display: status $status, expected 2"; }
if [ "$(wc -l <"$tmp/err")" != 1 ] || ! grep -q -- '--headless --script FILE.*"./run web"' "$tmp/err"; then
  cat "$tmp/err"
  fail "no display: not one line naming --headless and ./run web"
fi
[ ! -e "$tmp/no-display" ] || fail "no display: the game folder was made all the same"

# A step that fails leaves the tool's own message, then names itself and
# its status; the script's own text is never shown.
status=0
DREVIN_RUN_BIN="$tmp/nothing-built" "$src/run" tavorin --headless --game "$tmp/game" >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
[ "$status" = 127 ] || { cat "$tmp/out" "$tmp/err"; fail "no programs: status $status, expected 127"; }
grep -q '^./run: setting up the game folder .*/game failed (status 127)$' "$tmp/err" ||
  { cat "$tmp/err"; fail "no programs: the failing step did not name itself"; }
! grep -q 'BASH_COMMAND\|\$bin\|init "\$game"' "$tmp/err" || { cat "$tmp/err"; fail "no programs: the script's text shown"; }
# drevin's own line when the folder cannot be made.
touch "$tmp/a-file"
run_words 1 tavorin --headless --game "$tmp/a-file/game"
grep -q '^drevin: cannot create the folder .*a-file/game' "$tmp/err" || { cat "$tmp/err"; fail "drevin's line is missing"; }
[ "$(tail -n 1 "$tmp/err")" = "./run: setting up the game folder $tmp/a-file/game failed (status 1)" ] ||
  { cat "$tmp/err"; fail "the step's line is not the last"; }

# --game after other options, and a script named from where ./run started:
# the folder is made and set up, and the session saves in it.
mkdir "$tmp/here"
printf 'key a\nkey Esc Down Down Down Enter\ntext RUNTEST\nkey Enter\nkey F10\n' >"$tmp/here/save.script"
cd "$tmp/here"
run_words 0 tavorin --headless --script save.script --game "$tmp/game"
[ "$(stat -c %s "$tmp/game/RUNTEST.sen")" = 1092 ] || fail "the session did not save in the game folder"
grep -q '^wrote .*DREVIN.FNT' "$tmp/err" || fail "the first launch did not say what it wrote"
# A second launch says nothing of its own.
rm "$tmp/game/RUNTEST.sen"
run_words 0 tavorin --game="$tmp/game" --headless --script save.script
[ ! -s "$tmp/out" ] && [ ! -s "$tmp/err" ] || { cat "$tmp/out" "$tmp/err"; fail "the second launch printed something"; }
[ -f "$tmp/game/RUNTEST.sen" ] || fail "--game=DIR was not used"
echo "run: ok"
