#!/usr/bin/env bash
# Builds the web preset and runs the browser tests in Debian's Chromium.
#   run_web_tests.sh SOURCE_DIR NATIVE_BUILD_DIR   (77 = skipped: no emscripten,
#   Chromium or playwright-core here; scripts/setup installs all three)
set -uo pipefail
source_dir="$1"
native_dir="$2"
command -v em++ >/dev/null || { echo "skipped: no emscripten (em++)"; exit 77; }
# The browser: DREVIN_CHROMIUM, else chromium or chromium-browser on PATH.
chromium="${DREVIN_CHROMIUM:-$(command -v chromium || command -v chromium-browser)}"
[ -n "$chromium" ] && [ -x "$chromium" ] || { echo "skipped: no Chromium (set DREVIN_CHROMIUM or put chromium on PATH)"; exit 77; }
export DREVIN_CHROMIUM="$chromium"
[ -d "$source_dir/node_modules/playwright-core" ] || { echo "skipped: no playwright-core (npm ci)"; exit 77; }
cd "$source_dir"
cmake --preset web >/dev/null || exit 1
cmake --build --preset web -j "${DREVIN_JOBS:-$(nproc)}" >/dev/null || exit 1
# Every test against both builds: the worker build (the page served
# cross-origin isolated) and the Asyncify build it falls back to.
status=0
for build in worker asyncify; do
    echo "== the $build build"
    DREVIN_WEB_BUILD="$build" DREVIN_BUILD_DIR="$native_dir" DREVIN_WEB_DIR="$source_dir/build/web" \
        node --test --test-concurrency=1 tests/web/*_test.mjs || status=1
done
exit $status
