#!/usr/bin/env bash
# Builds the web preset and runs the browser tests in Debian's Chromium and
# Debian's Firefox ESR.
#   run_web_tests.sh SOURCE_DIR NATIVE_BUILD_DIR   (77 = skipped: no emscripten,
#   Chromium, Firefox, playwright-core or puppeteer-core here; scripts/setup
#   installs them all)
set -uo pipefail
source_dir="$1"
native_dir="$2"
command -v em++ >/dev/null || { echo "skipped: no emscripten (em++)"; exit 77; }
# The browsers: DREVIN_CHROMIUM, else chromium or chromium-browser on PATH;
# DREVIN_FIREFOX, else firefox-esr or firefox.
chromium="${DREVIN_CHROMIUM:-$(command -v chromium || command -v chromium-browser)}"
[ -n "$chromium" ] && [ -x "$chromium" ] || { echo "skipped: no Chromium (set DREVIN_CHROMIUM or put chromium on PATH)"; exit 77; }
export DREVIN_CHROMIUM="$chromium"
firefox="${DREVIN_FIREFOX:-$(command -v firefox-esr || command -v firefox)}"
[ -n "$firefox" ] && [ -x "$firefox" ] || { echo "skipped: no Firefox (set DREVIN_FIREFOX or put firefox-esr on PATH)"; exit 77; }
export DREVIN_FIREFOX="$firefox"
for module in playwright-core puppeteer-core @axe-core/playwright axe-core; do
    [ -d "$source_dir/node_modules/$module" ] || { echo "skipped: no $module (npm ci)"; exit 77; }
done
cd "$source_dir"
cmake --preset web >/dev/null || exit 1
cmake --build --preset web -j "${DREVIN_JOBS:-$(nproc)}" >/dev/null || exit 1
# Every test against both builds: the worker build (the page served
# cross-origin isolated) and the Asyncify build it falls back to; each in
# both engines (a test that only Chromium can run skips itself in Firefox),
# the two at once where there are cores enough that neither slows the other.
run() {
    DREVIN_BROWSER="$1" DREVIN_WEB_BUILD="$2" DREVIN_BUILD_DIR="$native_dir" DREVIN_WEB_DIR="$source_dir/build/web" \
        node --test --test-concurrency=1 tests/web/*_test.mjs > "$3" 2>&1
}
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
status=0
together=$([ "$(nproc)" -ge 8 ] && echo yes)
for build in worker asyncify; do
    if [ -n "$together" ]; then
        run chromium "$build" "$logs/chromium" & chromium_run=$!
        run firefox "$build" "$logs/firefox" & firefox_run=$!
        wait "$chromium_run" || status=1
        wait "$firefox_run" || status=1
    else
        run chromium "$build" "$logs/chromium" || status=1
        run firefox "$build" "$logs/firefox" || status=1
    fi
    for browser in chromium firefox; do
        echo "== the $build build in $browser"
        cat "$logs/$browser"
    done
done
exit $status
