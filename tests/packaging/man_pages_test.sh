#!/usr/bin/env bash
# The man pages say what the programs do: each page's options and commands
# are the ones the program's --help prints (which the programs print from
# the tables they read their words with).
#   man_pages_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$1"
build="$2"
man="$src/packaging/man"
fail() { echo "FAIL: $*"; exit 1; }

# The roff line as text: no font changes, plain hyphens, no quotes.
text_of() { sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/"//g' -e 's/^\.[A-Z]* *//'; }
# The options among words: --word and -h, one a line, sorted.
options_in() { grep -o -- '\(^\|[][ |,]\)--*[a-z][-a-z]*' | sed 's/^[][ |,]//' | sort -u; }
# The lines after each .TP of a section, as text.
items_of() {
  awk -v section="$2" '/^\.SH / { inside = ($0 == ".SH " section); next } inside && prev == ".TP" { print } { prev = $0 }' "$1" |
    text_of
}
# The options a --help lists, each at the start of an indented line.
help_options() { "$@" --help | grep -- '^  -' | sed -e 's/^  //' -e 's/  .*//' | options_in; }
same() {
  [ "$2" = "$3" ] || { diff <(echo "$2") <(echo "$3") || true; fail "$1"; }
}

for program in tavorin kolvane; do
  same "$program.1's options are not $program --help's" \
    "$(items_of "$man/$program.1" OPTIONS | options_in)" "$(help_options "$build/$program/$program")"
done
same "drevin-launch.1's options are not drevin-launch --help's" \
  "$(items_of "$man/drevin-launch.1" OPTIONS | options_in)" "$(help_options "$src/packaging/drevin-launch")"
same "drevin.1's options are not drevin --help's" \
  "$(items_of "$man/drevin.1" OPTIONS | options_in)" "$(help_options "$build/tools/drevin")"

# drevin's commands: each COMMANDS item is a command's usage; the commands
# are --help's and each one's options its own --help's usage.
drevin="$build/tools/drevin"
name_of() {
  case "$1" in
    sen|pal|fnt) echo "$1 $2" ;;
    sessions|link) case "${2:-}" in resume|drop|open) echo "$1 $2" ;; *) echo "$1" ;; esac ;;
    *) echo "$1" ;;
  esac
}
page_commands=""
while IFS= read -r usage; do
  # shellcheck disable=SC2086
  command="$(name_of $usage)"
  page_commands+="$command"$'\n'
  # The command's usage in its own --help: the first line that starts with
  # "usage: drevin COMMAND " or "drevin COMMAND ", and the indented lines
  # that go on with "[".
  # shellcheck disable=SC2086
  help_usage="$("$drevin" $command --help | awk -v c="drevin $command " '
    !done && (index($0 " ", "usage: " c) == 1 || index($0 " ", c) == 1) { go = 1; print; next }
    go && /^ +\[/ { print; next }
    go { go = 0; done = 1 }')"
  [ "$command" = help ] && help_usage="help [COMMAND]"
  same "drevin.1's \"$command\" options are not its --help's" \
    "$(options_in <<<" $usage")" "$(sed 's/^usage: drevin//' <<<"$help_usage" | options_in)"
done < <(items_of "$man/drevin.1" COMMANDS)
help_commands="$( {
  "$drevin" --help | awk '/^  [a-z]/ { print $1 }' | grep -vx 'sen\|pal\|fnt'
  for group in sen pal fnt; do "$drevin" "$group" --help | awk -v g="$group" '$1 == "drevin" && $2 == g && $3 != "COMMAND" { print g " " $3 }'; done
  # The commands the groups without a table of their own take.
  printf '%s\n' "sessions resume" "sessions drop" "link open"
} | sort)"
same "drevin.1's commands are not drevin --help's" "$(sort <<<"${page_commands%$'\n'}")" "$help_commands"

# The pages point to the script reference, and each page is clean roff.
for page in tavorin.1 kolvane.1 drevin.1 drevin-launch.1; do
  grep -q 'drevin\\-script (5)' "$man/$page" || fail "$page does not point to drevin-script(5)"
done
if command -v groff >/dev/null; then
  for page in "$man"/*.[15]; do
    warnings="$(groff -man -ww -z "$page" 2>&1)"
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  done
fi
echo "man pages: ok"
