#!/usr/bin/env bash
# Runs every libFuzzer target for FUZZ_SECONDS (default 600) each, several at
# once, then prints what each found: runs, coverage, new inputs kept and any
# crash. Inputs that add coverage are merged into fuzz/corpus/<target>/ (the
# replay test runs them in CI), at most FUZZ_CORPUS_MAX (default 40) files a
# target; crashes stay in build/fuzz-clang/fuzz-work/.
#
#   bench/fuzz.sh                 all targets, 10 minutes each
#   FUZZ_SECONDS=60 bench/fuzz.sh scenario script
#   FUZZ_JOBS=4                   how many targets run at once (default: cores)
#   DREVIN_JOBS=4                 how many compiles at once (default: cores)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
seconds="${FUZZ_SECONDS:-600}"
jobs="${FUZZ_JOBS:-$(nproc)}"
build="$here/build/fuzz-clang"
work="$build/fuzz-work"

# libFuzzer comes with Debian's clang and its runtime package.
if ! command -v clang++ >/dev/null || ! dpkg-query -W libclang-rt-14-dev >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang libclang-rt-14-dev >/dev/null
fi
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDREVIN_FUZZ=ON -DDREVIN_SANITIZE=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(scenario palette font script tavorin_open palette_load font_load
           pal_import sen_from_text sen_to_text fnt_from_text fnt_to_text
           sen_check pal_check sen_render session_journal backup_names backup_listing
           dos_names dos_listing share_link upload_check)
fi
cmake --build "$build" -j "${DREVIN_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}" >/dev/null

# The fatal report's copy on standard error is the targets' own noise: the
# fuzzer keeps its own stream for what it reports.
run_target() {
  local t="$1" dir="$work/$1"
  rm -rf "$dir"
  mkdir -p "$dir/new" "$here/fuzz/corpus/$t"
  (cd "$dir" && "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$dir/" \
     "$dir/new" "$here/fuzz/corpus/$t" >"$dir/log" 2>&1) || true
  # What adds coverage beyond the committed corpus, smallest first, while
  # the corpus stays within FUZZ_CORPUS_MAX files.
  local corpus="$here/fuzz/corpus/$t" room kept=0
  mkdir -p "$dir/merged"
  cp "$corpus"/* "$dir/merged/" 2>/dev/null || true
  "$build/fuzz/fuzz_$t" -merge=1 -close_fd_mask=3 "$dir/merged" "$dir/new" >"$dir/merge.log" 2>&1 || true
  room=$(( ${FUZZ_CORPUS_MAX:-40} - $(ls "$corpus" | wc -l) ))
  while read -r size name; do
    [ "$kept" -ge "$room" ] && break
    [ -e "$corpus/$name" ] && continue
    cp "$dir/merged/$name" "$corpus/" && kept=$((kept + 1))
  done < <(cd "$dir/merged" && find . -type f -printf '%s %f\n' | sort -n)
  echo "$kept" >"$dir/kept"
}

echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at once"
running=0
for t in "${targets[@]}"; do
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait

printf '\n%-16s %12s %8s %8s %6s %s\n' target runs cov corpus kept crashes
found=0
for t in "${targets[@]}"; do
  dir="$work/$t"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" | grep -o '[0-9]*$' || echo "?")
  cov=$(grep -o 'cov: [0-9]*' "$dir/log" | tail -1 | grep -o '[0-9]*' || echo "?")
  corpus=$(ls "$here/fuzz/corpus/$t" | wc -l)
  crashes=$(ls "$dir" | grep -E '^(crash|leak|timeout|oom)-' || true)
  [ -n "$crashes" ] && found=1
  printf '%-16s %12s %8s %8s %6s %s\n' "$t" "${runs:-?}" "${cov:-?}" "$corpus" "$(cat "$dir/kept")" \
    "$(echo $crashes)"
done
if [ "$found" -ne 0 ]; then
  echo
  echo "findings (reproduce with build/fuzz-clang/fuzz/fuzz_TARGET FILE):"
  for t in "${targets[@]}"; do
    for f in "$work/$t"/crash-* "$work/$t"/leak-* "$work/$t"/timeout-* "$work/$t"/oom-*; do
      [ -e "$f" ] || continue
      echo "  $f"
      grep -m3 -E 'ERROR|SUMMARY|^[a-z_]+: ' "$work/$t/log" | sed 's/^/      /'
    done
  done
  exit 1
fi
echo
echo "no crash, no leak, no hang in any target"
