#!/usr/bin/env bash
# The full random-session run: SESSIONS (default 1000) sessions of STEPS
# (default 2000) steps per program, headless, against the sanitize build
# (SESSIONS_BUILD=build/default for the normal one), and the figures: exit
# statuses, sessions that stalled or wrote files, failures, time.
#
#   bench/random_sessions.sh
#   SESSIONS=100 STEPS=500 SEED=1000 bench/random_sessions.sh
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
build="${SESSIONS_BUILD:-build/sanitize}"
if [ ! -x "$build/tavorin/tavorin" ] || [ ! -x "$build/kolvane/kolvane" ] || [ ! -x "$build/tools/drevin" ]; then
  preset="$(basename "$build")"
  scripts/setup "$preset" >/dev/null
fi
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
exec python3 tests/sessions/random_sessions.py --bin "$build" \
  --sessions "${SESSIONS:-1000}" --steps "${STEPS:-2000}" --seed "${SEED:-1}" \
  --timeout "${SESSION_TIMEOUT:-300}" --keep "$here/build/failed-sessions"
