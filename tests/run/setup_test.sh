#!/usr/bin/env bash
# scripts/setup on a machine that lacks packages, with stand-ins for the
# system's tools on a PATH of their own: dpkg-query answers as Debian's does
# (status 1 when a package named is unknown or not installed), apt-get,
# sudo and cmake write down how they were called, and id says who we are.
# Nothing is installed or built:
#   setup_test.sh SOURCE_DIR
set -euo pipefail
src="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A tree of its own, so that the script's builds land nowhere.
mkdir -p "$tmp/tree/scripts"
cp "$src/scripts/setup" "$tmp/tree/scripts/setup"
cp "$src/programs.txt" "$src/package.json" "$tmp/tree/"

# The real tools the script uses, and nothing else from this machine.
mkdir "$tmp/bin"
for tool in bash env dirname awk grep sed cat nproc node; do
  ln -s "$(command -v "$tool")" "$tmp/bin/$tool"
done
# dpkg-query -W -f=FORMAT PACKAGE...: $UNKNOWN is not known at all,
# $REMOVED is known but not installed; every other package is installed.
cat >"$tmp/bin/dpkg-query" <<'FAKE'
#!/bin/bash
shift 2
status=0
for p in "$@"; do
  if [ "$p" = "${UNKNOWN:-}" ]; then echo "dpkg-query: no packages found matching $p" >&2; status=1
  elif [ "$p" = "${REMOVED:-}" ]; then echo "$p deinstall ok config-files"
  else echo "$p install ok installed"; fi
done
exit $status
FAKE
cat >"$tmp/bin/apt-get" <<'FAKE'
#!/bin/bash
echo "apt-get $*" >>"$CALLS"
[ "$1" != install ] || exit "${APT_STATUS:-0}"
FAKE
cat >"$tmp/bin/cmake" <<'FAKE'
#!/bin/bash
echo "cmake $*" >>"$CALLS"
[ "$1" != --build ] || exit "${BUILD_STATUS:-0}"
FAKE
cat >"$tmp/bin/npm" <<'FAKE'
#!/bin/bash
echo "npm $*" >>"$CALLS"
FAKE
cat >"$tmp/bin/cpack" <<'FAKE'
#!/bin/bash
echo "cpack $*" >>"$CALLS"
: >drevin-tools_0.1.0_amd64.deb
FAKE
cat >"$tmp/bin/sudo" <<'FAKE'
#!/bin/bash
echo "sudo $1" >>"$CALLS"
exec "$@"
FAKE
cat >"$tmp/bin/id" <<'FAKE'
#!/bin/bash
echo "${UID_IS:-0}"
FAKE
chmod +x "$tmp/bin/"*

# setup CASE STATUS [VAR=VALUE...]: scripts/setup run in the stand-ins'
# world must end with STATUS; what it printed is in $tmp/out and $tmp/err,
# the tools' calls in $tmp/calls.
setup() {
  local name="$1" expected="$2" status=0
  shift 2
  : >"$tmp/calls"
  env -i PATH="$tmp/bin" CALLS="$tmp/calls" "$@" bash "$tmp/tree/scripts/setup" "${PRESET:-run}" \
    >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
  [ "$status" = "$expected" ] ||
    { cat "$tmp/out" "$tmp/err" "$tmp/calls"; fail "$name: status $status, expected $expected"; }
}
# calls CASE LINE...: the tools were called so, in that order, and no other way.
calls() {
  local name="$1"
  shift
  diff <([ $# -eq 0 ] || printf '%s\n' "$@") "$tmp/calls" >"$tmp/diff" || { cat "$tmp/diff" "$tmp/err"; fail "$name: other calls than these"; }
}
build_calls=("cmake --preset run" "cmake --build build/run -j 2 --target tavorin kolvane drevin")

# Missing packages of either kind are installed, exactly those, and the
# build goes on; as root apt-get runs itself, otherwise through sudo.
setup "an unknown package, as root" 0 UNKNOWN=libpng-dev DREVIN_JOBS=2
calls "an unknown package, as root" "apt-get update -qq" "apt-get install -y -qq libpng-dev" "${build_calls[@]}"
grep -qx 'installing: libpng-dev' "$tmp/out" || fail "the set-up did not say what it installs"
[ ! -s "$tmp/err" ] || { cat "$tmp/err"; fail "a missing package gave an error"; }
setup "a removed package, through sudo" 0 REMOVED=libsdl2-dev UID_IS=1000 DREVIN_JOBS=2
calls "a removed package, through sudo" "sudo apt-get" "apt-get update -qq" "sudo apt-get" \
  "apt-get install -y -qq libsdl2-dev" "${build_calls[@]}"
setup "nothing missing" 0 DREVIN_JOBS=2
calls "nothing missing" "${build_calls[@]}"
[ ! -s "$tmp/out" ] || { cat "$tmp/out"; fail "nothing missing: the set-up printed something"; }

# The package from a fresh checkout in one command: what it needs (file
# among it, for cpack), the release build, the .deb, and where it is.
mkdir -p "$tmp/tree/build/package"
PRESET=package setup "the package" 0 UNKNOWN=file DREVIN_JOBS=2
calls "the package" "apt-get update -qq" "apt-get install -y -qq file" "cmake --preset package" \
  "cmake --build --preset package -j 2" "cpack -G DEB"
grep -qx 'made build/package/drevin-tools_0.1.0_amd64.deb' "$tmp/out" || { cat "$tmp/out"; fail "the package: not named"; }

# The page: npm only for the page's own dependencies (not the tests'
# browser driver), and only while one is missing.
web_calls=("cmake --preset web" "cmake --build --preset web -j 2")
PRESET=web setup "the page, fflate missing" 0 DREVIN_JOBS=2
calls "the page, fflate missing" "npm ci --omit=dev --no-audit --no-fund" "${web_calls[@]}"
mkdir -p "$tmp/tree/node_modules/fflate"
PRESET=web setup "the page, fflate there" 0 DREVIN_JOBS=2
calls "the page, fflate there" "${web_calls[@]}"
[ ! -s "$tmp/out" ] || { cat "$tmp/out"; fail "the page with nothing to do printed something"; }

# Not root and no sudo: the line to run as root, nothing tried.
rm "$tmp/bin/sudo"
setup "not root, no sudo" 1 UNKNOWN=cmake UID_IS=1000
calls "not root, no sudo"
grep -q 'not root, nor is there sudo' "$tmp/err" || { cat "$tmp/err"; fail "no sudo: not said"; }
grep -qx '  apt-get update && apt-get install -y cmake' "$tmp/err" || { cat "$tmp/err"; fail "no sudo: no line to run"; }

# A step that fails names itself, its command, its line and its status, once.
failed_step() {
  local name="$1" words="$2"
  grep -q "^scripts/setup: step $words (line [0-9]*) exited with status [0-9]*\$" "$tmp/err" ||
    { cat "$tmp/err"; fail "$name: the failing step did not name itself"; }
  [ "$(grep -c '^scripts/setup: step' "$tmp/err")" = 1 ] || { cat "$tmp/err"; fail "$name: reported more than once"; }
}
setup "apt-get fails" 100 UNKNOWN=ninja-build APT_STATUS=100
failed_step "apt-get fails" '"installing ninja-build" failed: ".*apt-get install -y -qq .*"'
grep -q 'status 100$' "$tmp/err" || fail "apt-get fails: its status is not given"
setup "the build fails" 3 BUILD_STATUS=3 DREVIN_JOBS=2
failed_step "the build fails" '"building tavorin, kolvane and drevin" failed: "cmake --build .*"'
grep -q 'status 3$' "$tmp/err" || fail "the build fails: its status is not given"
echo "setup: ok"
