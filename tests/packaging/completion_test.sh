#!/usr/bin/env bash
# The bash completion of drevin, tavorin, kolvane, drevin-launch and ./run
# with the programs of the build under test: every word it offers is one
# the command's --help names, and the words of the tables are all offered.
#   completion_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src="$1"
build="$2"
fail() { echo "FAIL: $*"; exit 1; }
PATH="$build/tools:$build/tavorin:$build/kolvane:$src/packaging:$PATH"
# shellcheck source=/dev/null
source "$src/packaging/completion/drevin"
compopt() { :; }  # outside a completion it has nothing to set

# offers FUNCTION WORDS...: what the function offers for the last word.
offers() {
  local function="$1"
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function"
  printf '%s\n' "${COMPREPLY[@]}" | sort
}
# expect FUNCTION "WANTED WORDS" WORDS...
expect() {
  local function="$1" wanted="$2" got word
  shift 2
  got="$(offers "$function" "$@")"
  for word in $wanted; do
    grep -qx -- "$word" <<<"$got" || fail "$* offers no \"$word\": $(tr '\n' ' ' <<<"$got")"
  done
}

expect _drevin "init sen pal fnt backups restore sessions help --help --version" drevin ""
expect _drevin "show to-text from-text render check" drevin sen ""
expect _drevin "show check export import diff" drevin pal ""
expect _drevin "render to-text from-text" drevin fnt ""
expect _drevin "resume drop" drevin sessions ""
expect _drevin "open" drevin link ""
expect _drevin "--page" drevin link F -
expect _drevin "-d -o --force --unchecked --backups --quiet" drevin link open URL -
expect _drevin "--level --block-type --sound --backups --quiet" drevin sen set -
expect _drevin "--json" drevin sen show x.sen --
expect _drevin "--palette --scale -o -d --force --quiet" drevin sen render a.sen -
expect _drevin "--to -o --force --quiet" drevin pal export a.pal -
expect _drevin "gpl jasc act hex png" drevin pal export a.pal --to ""
expect _drevin "--backups --json" drevin backups -
expect _drevin "--version --backups" drevin restore F -
expect _drevin "--until --headless --no-start --dump --log --backups" drevin sessions resume 1 -
expect _drevin "--quiet" drevin init -
# Every command of drevin's help is offered, and nothing it does not name.
commands="$(drevin --help | awk '/^  [a-z]/ { print $1 }' | sort)"
[ "$(offers _drevin drevin "" | grep -v '^-')" = "$commands" ] || fail "drevin's commands differ from its --help"
for group in sen pal fnt; do
  subs="$(drevin "$group" --help | awk '$1 == "drevin" && $3 != "COMMAND" { print $3 }' | sort)"
  [ "$(offers _drevin drevin "$group" "")" = "$subs" ] || fail "drevin $group's commands differ from its --help"
done

for program in tavorin kolvane; do
  options="$("$program" --help | grep -o -- '^  -[-a-z]*\(, -h\)\?' | tr -d ',' | tr ' ' '\n' | grep . | sort)"
  [ "$(offers _drevin_editor "$program" -)" = "$options" ] || fail "$program's options differ from its --help"
  expect _drevin_editor "--headless --script --open --backups --help -h --version" "$program" -
done
expect _drevin_launch "tavorin kolvane --help" drevin-launch ""
expect _drevin_launch "--game --choose-game --headless --script --open" drevin-launch tavorin --
expect _drevin_run "tavorin kolvane web --help" "$src/run" ""
expect _drevin_run "--game --headless --script --scale" "$src/run" tavorin --
echo "bash completion: ok"
