#!/usr/bin/env bash
# Sets up what is missing, builds the program and every test program, and
# runs all tests under Wine. Each test entry runs in a Wine session of its own
# (scripts/wine-test.sh: a copy of the build's template prefix, its own
# wineserver and its own headless Xvfb display), so the entries run side by
# side. Extra arguments go to ctest (for example -R engine_tests).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TARNWICK_BUILD_DIR:-$root/build}
# The template prefix is made here, once, rather than by the first entries
# together; it is kept for later runs while the Wine version stays. Wine comes
# with the set-up; the template is then made while the build runs.
TARNWICK_DEPS_FILE=$("$root/scripts/setup.sh" | tail -n1)
export TARNWICK_DEPS_FILE
source "$root/scripts/wine-session.sh"
tw_template "$build/wine-template" &
template=$!
built=0
"$root/scripts/build.sh" --tests || built=$?
made=0
wait "$template" || made=$?
[ "$built" -eq 0 ] || exit "$built"
[ "$made" -eq 0 ] || exit "$made"

cd "$build"
# Most entries spend their time waiting on Wine, the X server or a real clock
# rather than on a core: twice as many entries as cores (and at least four
# more) keep the cores busy.
cores=$(nproc)
jobs=$((cores * 2 > cores + 4 ? cores * 2 : cores + 4))
ctest --output-on-failure -j"${TARNWICK_TEST_JOBS:-$jobs}" "$@"
