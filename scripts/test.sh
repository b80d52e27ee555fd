#!/usr/bin/env bash
# Sets up what is missing, builds the program and every test program, and
# runs all tests under Wine on a private headless X display.
# Extra arguments go to ctest (for example -R engine_tests).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TARNWICK_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" --tests

source "$root/scripts/headless-session.sh"
# Start Wine's helper processes (services, the desktop) now, detached from
# ctest: started by a test they would hold its output pipe open.
wine cmd /c exit >/dev/null 2>&1 </dev/null || true
# A test program that crashes must fail at once, not wait behind a crash dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true

cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
