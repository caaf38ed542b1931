#!/usr/bin/env bash
# drevin-launch with the programs of the build under test, laid out as the
# package lays them (one bin folder):
#   launch_test.sh SOURCE_DIR BUILD_DIR
# A file given to it opens in its own folder with the editor's own Open or
# Load, whatever its folder's name holds; a slip is one line; --choose-game
# asks, remembers and says so.
set -euo pipefail
src="$1"
build="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

bin="$tmp/bin"
mkdir "$bin"
cp "$src/packaging/drevin-launch" "$bin/"
ln -s "$build/tavorin/tavorin" "$build/kolvane/kolvane" "$build/tools/drevin" "$bin/"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config"
unset DREVIN_GAME_DIR XDG_DATA_HOME
mkdir -p "$HOME"

# A slip: one line naming it, status 2.
for words in "" "tavorn" "tavorin --game" "tavorin --game $tmp x.sen"; do
  status=0
  # shellcheck disable=SC2086
  "$bin/drevin-launch" $words >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
  [ "$status" = 2 ] && [ "$(wc -l <"$tmp/err")" = 1 ] && grep -q '(see drevin-launch --help)$' "$tmp/err" ||
    { cat "$tmp/out" "$tmp/err"; fail "drevin-launch $words: not one line and status 2 (status $status)"; }
  [ ! -s "$tmp/out" ] || fail "drevin-launch $words wrote to the standard output"
done
grep -q '"tavorn"' <("$bin/drevin-launch" tavorn 2>&1) || fail "a wrong name is not named"

# Folders whose names a shell would take apart; nothing of them may run.
odd="$tmp/it's \$(touch $tmp/ran) \"a\" b"
mkdir -p "$odd"
"$build/tools/drevin" init --quiet "$odd"
# Tavorin: twelve scenarios; each opened in turn gets a block and is saved
# (Space, then the menu's Save): only that file changes.
printf 'key a\nkey Esc Down Down Down Enter\nwait 50\ntext BASE\nkey Enter\nkey F10\n' >"$tmp/make.script"
(cd "$odd" && "$build/tavorin/tavorin" --headless --script "$tmp/make.script") || fail "no BASE.sen made"
printf 'key Space\nkey Esc Down Down Enter\nkey F10\n' >"$tmp/tavorin.script"
# Kolvane: twelve palettes; each loaded in turn is made grey and saved.
printf 'click right 300 65\nclick right\nclick right 300 25\nclick right\nkey Esc\n' >"$tmp/kolvane.script"
check_opens() {
  local program="$1" base="$2" script="$3" ext="$4" name status
  for name in A B C D E F G H I J K '$L'; do cp "$odd/$base" "$odd/$name.$ext"; done
  for name in B '$L' H; do
    status=0
    "$bin/drevin-launch" "$program" "$odd/$name.$ext" --headless --script "$script" >"$tmp/out" 2>&1 || status=$?
    case "$program:$status" in tavorin:0|kolvane:3) ;; *) cat "$tmp/out"; fail "$program $name.$ext: status $status" ;; esac
    local changed=()
    for f in A B C D E F G H I J K '$L'; do cmp -s "$odd/$f.$ext" "$odd/$base" || changed+=("$f"); done
    [ "${changed[*]}" = "$name" ] || fail "$program opening $name.$ext changed: ${changed[*]:-nothing}"
    cp "$odd/$base" "$odd/$name.$ext"
  done
}
check_opens tavorin BASE.sen "$tmp/tavorin.script" sen
check_opens kolvane DREVIN.PAL "$tmp/kolvane.script" PAL
[ ! -e "$tmp/ran" ] || fail "a folder's name was run"

# A file the editor's Open does not list: one line, status 2, no start.
touch "$odd/notes.txt"
status=0
"$bin/drevin-launch" tavorin "$odd/notes.txt" --headless >"$tmp/out" 2>&1 || status=$?
[ "$status" = 2 ] && grep -q 'is not among the files' "$tmp/out" || { cat "$tmp/out"; fail "notes.txt: status $status"; }

# --choose-game asks (zenity here is a stand-in), says what it chose, and
# the choice is the default from then on.
mkdir "$tmp/fake" "$tmp/chosen game"
printf '#!/bin/sh\necho "%s"\n' "$tmp/chosen game" >"$tmp/fake/zenity"
chmod +x "$tmp/fake/zenity"
printf 'key a\nkey F10\n' >"$tmp/quit.script"
PATH="$tmp/fake:$PATH" "$bin/drevin-launch" tavorin --choose-game --headless --script "$tmp/quit.script" \
  >"$tmp/out" 2>"$tmp/err" || { cat "$tmp/err"; fail "--choose-game"; }
grep -q "the game folder is $tmp/chosen game from now on" "$tmp/err" || { cat "$tmp/err"; fail "--choose-game said nothing"; }
[ -f "$tmp/chosen game/DREVIN.FNT" ] || fail "--choose-game did not set the folder up"
rm "$tmp/chosen game/DREVIN.FNT"
"$bin/drevin-launch" tavorin --headless --script "$tmp/quit.script" >/dev/null 2>&1 || fail "a start after the choice"
[ -f "$tmp/chosen game/DREVIN.FNT" ] || fail "the chosen folder is not the default"
[ ! -e "$HOME/.local/share/drevin/game" ] || fail "the hidden default folder was made all the same"

# The desktop entries pass the file and offer the choice; the file types
# are declared and installed as shared-mime-info reads them.
for program in tavorin kolvane; do
  entry="$src/packaging/$program.desktop"
  grep -qx "Exec=drevin-launch $program %f" "$entry" || fail "$program.desktop does not pass the file"
  grep -qx "Exec=drevin-launch $program --choose-game" "$entry" || fail "$program.desktop has no choice of folder"
  grep -q '^MimeType=application/x-drevin-' "$entry" || fail "$program.desktop declares no file type"
  if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry" || fail "$program.desktop"; fi
done
if command -v update-mime-database >/dev/null && command -v xdg-mime >/dev/null; then
  mkdir -p "$tmp/share/mime/packages"
  cp "$src/packaging/drevin-tools.xml" "$tmp/share/mime/packages/"
  update-mime-database "$tmp/share/mime" 2>/dev/null
  type_of() { XDG_DATA_DIRS="$tmp/share" XDG_DATA_HOME="$tmp/none" xdg-mime query filetype "$1" 2>/dev/null; }
  [ "$(type_of "$odd/B.sen")" = application/x-drevin-scenario ] || fail "a .sen is $(type_of "$odd/B.sen")"
  [ "$(type_of "$odd/B.PAL")" = application/x-drevin-palette ] || fail "a game palette is $(type_of "$odd/B.PAL")"
fi
echo "launcher: ok"
