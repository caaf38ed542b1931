#!/usr/bin/env bash
# git diff shows scenarios and palettes as text with the set-up drevin(1)
# and the README document: .gitattributes naming the two diff drivers, and
# diff.sen.textconv / diff.pal.textconv running drevin. A real repository
# with two commits of a .sen and a .PAL; the diff's text is checked.
#   git_textconv.sh DREVIN   (77 = skipped: no git)
set -euo pipefail
drevin="$1"
command -v git >/dev/null || { echo "skipped: no git"; exit 77; }
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
export HOME="$dir" GIT_CONFIG_NOSYSTEM=1 XDG_STATE_HOME="$dir/state"
cd "$dir"
git init -q mod
cd mod
git config user.name "A modder"
git config user.email "modder@example.invalid"

# The set-up, as documented.
cat > .gitattributes <<'ATTRIBUTES'
*.[sS][eE][nN] diff=sen
*.[pP][aA][lL] diff=pal
ATTRIBUTES
git config diff.sen.textconv "$drevin sen to-text"
git config diff.pal.textconv "$drevin pal show --no-name"

"$drevin" init . >/dev/null
head -c 1092 /dev/zero > LEVEL1.SEN
git add -A
git commit -qm "a level and the palette"

"$drevin" sen set --level 5 --sound off LEVEL1.SEN >/dev/null
# A block in row 21, column 2: the 22nd pit line after "pit".
"$drevin" sen to-text LEVEL1.SEN | awk 'row == 22 { $0 = "..#............" } row { row++ } /^pit$/ { row = 1 } { print }' > level.txt
"$drevin" sen from-text level.txt -o LEVEL1.SEN --force >/dev/null
rm level.txt
"$drevin" pal set 5 '#ff0000' DREVIN.PAL >/dev/null
git commit -qam "level 5, no sound, a block; entry 5 red"

diff="$(git diff HEAD~1 HEAD)"
fail() { echo "FAIL: $1"; echo "$diff"; exit 1; }
grep -q "Binary files" <<<"$diff" && fail "git shows a binary diff"
for line in "-level 0" "+level 5" "-sound 0" "+sound 1" "+..#............" \
            "-  5:  32   0   0  #820000" "+  5:  63   0   0  #ff0000"; do
    grep -qxF -- "$line" <<<"$diff" || fail "no line \"$line\" in the diff"
done
# Only what changed: two lines each of the level, the sound, the pit and
# the palette's entry.
changed="$(grep -c '^[-+][^-+]' <<<"$diff" || true)"
[ "$changed" = 8 ] || fail "$changed changed lines, expected 8"
# No temporary file's name leaks into the palette's text.
grep -q ": palette of 145 entries" <<<"$diff" && fail "a file's name shows in the palette's text"
echo "git diff shows the level's and the palette's changes as text"
