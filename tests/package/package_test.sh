#!/usr/bin/env bash
# The install and the Debian package, end to end:
#   package_test.sh SOURCE_DIR CMAKE CPACK
# A release build of its own (no tests) in a scratch folder is installed into
# a staging prefix and packed with cpack; the .deb's contents, control fields
# and lintian's verdict are checked. Then dpkg -i installs it into a
# throwaway root (dpkg --root, a dpkg database of its own in the scratch
# folder), never on this machine: headless sessions of the installed tavorin
# and kolvane run in a game folder made by the installed drevin, and dpkg
# --purge takes the package away again.
set -euo pipefail
src="$1"
cmake="$2"
cpack="$3"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
trap "exit 1" INT TERM

fail() { echo "FAIL: $*"; exit 1; }
# Runs a step quietly; shows its output when it fails.
quietly() {
  local log="$tmp/step.log"
  "$@" >"$log" 2>&1 || { cat "$log"; fail "$*"; }
}

expected_files=(
  bin/tavorin bin/kolvane bin/drevin bin/drevin-launch
  share/drevin/support/DREVIN.FNT share/drevin/support/DREVIN.PAL share/drevin/support/pellicor.com
  share/applications/tavorin.desktop share/applications/kolvane.desktop
  share/doc/drevin-tools/README.md share/doc/drevin-tools/changelog.gz share/doc/drevin-tools/copyright
  share/man/man1/tavorin.1.gz share/man/man1/kolvane.1.gz share/man/man1/drevin.1.gz
  share/man/man1/drevin-launch.1.gz share/man/man5/drevin-script.5.gz
  share/mime/packages/drevin-tools.xml
  share/bash-completion/completions/drevin share/bash-completion/completions/tavorin
  share/bash-completion/completions/kolvane share/bash-completion/completions/drevin-launch
)
for size in 16 32 48 64 128 256; do
  for program in tavorin kolvane; do expected_files+=("share/icons/hicolor/${size}x${size}/apps/$program.png"); done
done

# The session scripts. Tavorin: leave the title, Save As PKGTEST, F10.
# Kolvane: leave the title, Save As PKGTEST, MakeGry, Save, Quit.
printf 'key a\nkey Esc Down Down Down Enter\ntext PKGTEST\nkey Enter\nkey F10\n' >"$tmp/tavorin.script"
printf '%s\n' 'key Space' 'click right 300 35' 'click right' 'text pkgtest' 'key Enter' \
  'click right 300 65' 'click right' 'click right 300 25' 'click right' \
  'click right 300 145' 'click right' >"$tmp/kolvane.script"

# The file NAME of folder DIR, in whatever case it was written.
found() { find "$1" -maxdepth 1 -iname "$2" | head -n 1; }
size_of() { local f; f="$(found "$1" "$2")"; [ -n "$f" ] && stat -c %s "$f" || echo missing; }

# drevin-launch MODE BIN GAME PROGRAM ARGS...: starts PROGRAM from BIN with
# game folder GAME given as MODE says: "env" ($DREVIN_GAME_DIR), "option"
# (--game) or "home" (the default under $HOME; GAME must lie there).
launch() {
  local mode="$1" bin="$2" game="$3" program="$4"
  shift 4
  case "$mode" in
    env) DREVIN_GAME_DIR="$game" "$bin/drevin-launch" "$program" "$@" ;;
    option) env -u DREVIN_GAME_DIR "$bin/drevin-launch" "$program" --game "$game" "$@" ;;
    home) env -u DREVIN_GAME_DIR -u XDG_DATA_HOME HOME="${game%/.local/share/drevin/game}" \
            "$bin/drevin-launch" "$program" "$@" ;;
  esac
}

# Headless sessions of both editors in game folder GAME, started by
# drevin-launch from BIN (which makes the folder with drevin init).
check_sessions() {
  local mode="$1" bin="$2" game="$3" status
  for program in tavorin kolvane; do
    status=0
    launch "$mode" "$bin" "$game" "$program" --headless --script "$tmp/$program.script" \
      >"$tmp/$program.out" 2>&1 || status=$?
    [ "$status" = 0 ] || { cat "$tmp/$program.out"; fail "$bin/$program ended with status $status"; }
  done
  [ "$(size_of "$game" PKGTEST.SEN)" = 1092 ] || fail "tavorin did not save a 1092-byte PKGTEST.SEN in $game"
  [ "$(size_of "$game" PKGTEST.PAL)" = 876 ] || fail "kolvane did not save an 876-byte PKGTEST.PAL in $game"
  [ -n "$(found "$game" Tolmere.dat)" ] || fail "kolvane wrote no Tolmere.dat in $game"
  cmp -s "$game/DREVIN.PAL" "$bin/../share/drevin/support/DREVIN.PAL" ||
    fail "the game's palette changed, or differs from the installed one"
}

# Every command answers --help with its usage and status 0: the editors, the
# launcher, and each drevin command and subcommand its own help lists.
help_of() {
  local bin="$1"
  shift
  "$bin/$1" "${@:2}" --help >"$tmp/help.out" 2>&1 || fail "$* --help: exit status $?"
  grep -q "usage" "$tmp/help.out" || fail "$* --help printed no usage"
}
check_help() {
  local bin="$1" group sub
  help_of "$bin" tavorin
  help_of "$bin" kolvane
  help_of "$bin" drevin-launch
  help_of "$bin" drevin
  for group in $(awk '/^  [a-z]/ { print $1 }' "$tmp/help.out"); do
    help_of "$bin" drevin "$group"
    for sub in $(awk -v g="$group" '$1 == "drevin" && $2 == g && NF > 2 && $3 != "COMMAND" { print $3 }' "$tmp/help.out"); do
      help_of "$bin" drevin "$group" "$sub"
    done
  done
}

# With no display the installed editors say what works there: their own
# headless command line, not the ./run of a checkout they do not come from.
check_no_window_line() {
  local bin="$1" program status
  for program in tavorin kolvane; do
    status=0
    (cd "$tmp" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$bin/$program") >/dev/null 2>"$tmp/nowindow.err" ||
      status=$?
    [ "$status" = 2 ] || fail "$bin/$program with no display: status $status, not 2"
    grep -qx "$program: cannot open a window: .*; run it headless instead: $program --headless --script FILE (see man $program)" \
      "$tmp/nowindow.err" || fail "$bin/$program with no display said: $(cat "$tmp/nowindow.err")"
  done
}

# 1. Build, install into a staging prefix, run from there.
quietly "$cmake" -S "$src" -B "$tmp/build" -DCMAKE_BUILD_TYPE=Release -DDREVIN_BUILD_TESTS=OFF
quietly "$cmake" --build "$tmp/build" -j "$(nproc)"
quietly "$cmake" --install "$tmp/build" --prefix "$tmp/stage"
for file in "${expected_files[@]}"; do [ -f "$tmp/stage/$file" ] || fail "not installed: $file"; done
for program in bin/tavorin bin/kolvane bin/drevin bin/drevin-launch share/drevin/support/pellicor.com; do
  [ -x "$tmp/stage/$program" ] || fail "$program is not executable"
done
grep -q 'XDG_DATA_HOME' <("$tmp/stage/bin/drevin-launch" --help) || fail "drevin-launch --help does not name \$XDG_DATA_HOME"
check_help "$tmp/stage/bin"
check_no_window_line "$tmp/stage/bin"
check_sessions env "$tmp/stage/bin" "$tmp/stage-game"
check_sessions home "$tmp/stage/bin" "$tmp/home/.local/share/drevin/game"
echo "staged install: ok"

# 2. The package.
(cd "$tmp/build" && quietly "$cpack" -G DEB -B "$tmp/deb")
deb="$(find "$tmp/deb" -maxdepth 1 -name 'drevin-tools_*.deb' | head -n 1)"
[ -n "$deb" ] || fail "cpack made no drevin-tools .deb"
dpkg-deb -c "$deb" >"$tmp/contents" || fail "dpkg-deb -c $deb"
for file in "${expected_files[@]}"; do
  grep -q " \./usr/$file\$" "$tmp/contents" || fail "the package lacks /usr/$file"
done
[ "$(dpkg-deb -f "$deb" Package)" = drevin-tools ] || fail "the package is not named drevin-tools"
[ "$(dpkg-deb -f "$deb" Section)" = graphics ] || fail "the package's section is not graphics"
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libsdl2-2.0-0 libpng16-16 libstdc++6 libc6; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
# No error and no warning from lintian (its notes, such as the original's own
# spellings in the editors' messages, are left).
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1 ||
    { cat "$tmp/lintian.log"; fail "lintian found errors or warnings in $(basename "$deb")"; }
else
  echo "no lintian here: its check skipped"
fi
echo "package $(basename "$deb"): ok"

# 3. Install it into a throwaway root, use it, remove it. The root has a dpkg
# database of its own and none of the libraries, so the Depends (checked
# above) are not asked for there; the programs run on this machine's.
root="$tmp/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
in_root() { dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless "$@"; }
quietly in_root -i "$deb"
[ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' drevin-tools)" = "install ok installed" ] ||
  fail "dpkg does not list drevin-tools as installed in the throwaway root"
for file in "${expected_files[@]}"; do [ -f "$root/usr/$file" ] || fail "dpkg -i did not install /usr/$file"; done
check_help "$root/usr/bin"
check_no_window_line "$root/usr/bin"
"$root/usr/bin/drevin" init "$tmp/game" >/dev/null || fail "the installed drevin init"
check_sessions option "$root/usr/bin" "$tmp/game"
if command -v desktop-file-validate >/dev/null; then
  quietly desktop-file-validate "$root/usr/share/applications/tavorin.desktop" "$root/usr/share/applications/kolvane.desktop"
fi
grep -qx 'Categories=Graphics;2DGraphics;' "$root/usr/share/applications/tavorin.desktop" ||
  fail "tavorin.desktop is not in Graphics;2DGraphics;"
quietly in_root --purge drevin-tools
left="$(find "$root" -path "$root/var" -prune -o ! -type d -print)"
[ -z "$left" ] || fail "dpkg --purge left files behind: $left"
[ -f "$tmp/game/PKGTEST.SEN" ] || [ -n "$(found "$tmp/game" PKGTEST.SEN)" ] || fail "the purge touched the game folder"
echo "installed package: ok"
