#!/usr/bin/env bash
# The package on a machine where nothing is installed, run as root inside a
# fresh minimal Debian 12 root (scripts/fresh_root makes it and copies this
# file and the package into /root/fresh):
#   fresh_install.sh DEB
# apt-get installs the package with every library it needs; the programs
# answer, the man page reads (man-db is installed first: a minimal system has
# no man), headless sessions save in a game folder; apt-get purge then leaves
# no file or folder of the package behind (a file list of the root before
# and after).
set -Eeuo pipefail
deb="$1"
trap 'status=$?; [ "$BASHPID" = "$$" ] && echo "fresh_install.sh: \"$BASH_COMMAND\" (line $LINENO) exited with status $status" >&2' ERR
fail() { echo "FAIL: $*" >&2; exit 1; }
export DEBIAN_FRONTEND=noninteractive

# Every file and folder of the root, less what changes by itself: apt's and
# dpkg's own records, caches, logs, and this test's own files.
root_files() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /run -o -path /root/fresh \
    -o -path /var/cache -o -path /var/lib/apt -o -path /var/lib/dpkg -o -path /var/log \) -prune -o -print |
    grep -vx '/etc/ld.so.cache' | sort
}

apt-get update -qq
apt-get install -y -qq --no-install-recommends man-db >/dev/null
root_files >/tmp/before

# apt-get brings the libraries the package names; each program finds all of
# its own.
apt-get install -y -qq "$deb" >/tmp/install.log 2>&1 || { cat /tmp/install.log; fail "apt-get install $deb"; }
[ "$(dpkg-query -W -f='${Status}' drevin-tools)" = "install ok installed" ] || fail "drevin-tools is not installed"
dpkg -L drevin-tools >/tmp/ours
for program in tavorin kolvane drevin; do
  ! ldd "/usr/bin/$program" | grep 'not found' || fail "$program lacks a library"
done

grep -q usage <<<"$(tavorin --help)" || fail "tavorin --help printed no usage"
grep -q '^drevin [0-9]' <<<"$(drevin --version)" || fail "drevin --version"
grep -q 'drevin' <<<"$(man -P cat drevin 2>/dev/null)" || fail "man drevin shows no page"

# Headless sessions in the default game folder, made by drevin-launch.
printf 'key a\nkey Esc Down Down Down Enter\ntext FRESH\nkey Enter\nkey F10\n' >/tmp/tavorin.script
printf '%s\n' 'key Space' 'click right 300 35' 'click right' 'text fresh' 'key Enter' \
  'click right 300 65' 'click right' 'click right 300 25' 'click right' \
  'click right 300 145' 'click right' >/tmp/kolvane.script
export HOME=/tmp/home
game="$HOME/.local/share/drevin/game"
drevin-launch tavorin --headless --script /tmp/tavorin.script >/tmp/tavorin.out 2>&1 ||
  { cat /tmp/tavorin.out; fail "drevin-launch tavorin --headless"; }
drevin-launch kolvane --headless --script /tmp/kolvane.script >/tmp/kolvane.out 2>&1 ||
  { cat /tmp/kolvane.out; fail "drevin-launch kolvane --headless"; }
size_of() { local f; f="$(find "$game" -maxdepth 1 -iname "$1" | head -n 1)"; [ -n "$f" ] && stat -c %s "$f" || echo missing; }
[ "$(size_of FRESH.SEN)" = 1092 ] || fail "tavorin saved no 1092-byte FRESH.SEN"
[ "$(size_of FRESH.PAL)" = 876 ] || fail "kolvane saved no 876-byte FRESH.PAL"

# The purge leaves nothing of the package: each path dpkg listed is gone
# unless it was there before or another package (a library it brought) owns
# it, and no new path bears our names.
purge() {
  apt-get purge -y -qq drevin-tools >/tmp/purge.log 2>&1 || { cat /tmp/purge.log; fail "apt-get purge drevin-tools"; }
  ! dpkg-query -W -f='${Status}' drevin-tools 2>/dev/null | grep -q 'ok installed' || fail "drevin-tools is still installed"
}
purge
while IFS= read -r path; do
  [ "$path" != /. ] || continue
  [ ! -e "$path" ] || grep -qxF "$path" /tmp/before || dpkg -S "$path" >/dev/null 2>&1 || fail "the purge left $path"
done </tmp/ours
root_files >/tmp/purged
left="$(comm -13 /tmp/before /tmp/purged | grep -Ei 'drevin|tavorin|kolvane' || true)"
[ -z "$left" ] || fail "the purge left: $left"
# With its libraries in place, installing and purging the package again
# leaves the root's file list exactly as it was.
apt-get install -y -qq "$deb" >/tmp/install.log 2>&1 || { cat /tmp/install.log; fail "apt-get install $deb, again"; }
purge
root_files >/tmp/again
diff /tmp/purged /tmp/again >/tmp/left || { cat /tmp/left; fail "installing and purging the package changed the root's files"; }
[ "$(size_of FRESH.SEN)" = 1092 ] || fail "the purge touched the game folder"
echo "fresh root: the package $(basename "$deb"): installs with its libraries, runs, purges clean"
