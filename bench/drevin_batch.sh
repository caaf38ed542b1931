#!/usr/bin/env bash
# bench/drevin_batch.sh [BUILD_DIR]
# drevin sen render of 1000 scenario files: one process a file, as a shell
# loop does, against one process for all of them with -d. Prints both.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build/default}" && pwd)"
drevin="$build/tools/drevin"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$drevin" init game >/dev/null
printf 'key a\nkey Esc Down Down Down Enter\ntext LEVEL\nkey Enter\nkey F10\n' >save.script
(cd game && "$build/tavorin/tavorin" --headless --script ../save.script)
mkdir levels one batch
for i in $(seq 1000); do cp game/LEVEL.sen "levels/L$i.sen"; done

seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
start=$(date +%s.%N)
for f in levels/*.sen; do "$drevin" sen render "$f" -o "one/$(basename "$f" .sen).png" >/dev/null; done
end=$(date +%s.%N)
echo "1000 files, one process each: $(seconds "$start" "$end") s"
start=$(date +%s.%N)
"$drevin" sen render levels/*.sen -d batch >/dev/null
end=$(date +%s.%N)
echo "1000 files, one process (-d): $(seconds "$start" "$end") s"
cmp -s one/L500.png batch/L500.png || { echo "the two renders differ" >&2; exit 1; }
