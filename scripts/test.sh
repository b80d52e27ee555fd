#!/usr/bin/env bash
# Sets up what is missing, builds the program and every test program, and
# runs all tests under Wine on a private headless X display.
# Extra arguments go to ctest (for example -R model_tests).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TARNWICK_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" --tests

export TARNWICK_WINEPREFIX=${TARNWICK_WINEPREFIX:-$build/wineprefix}
export WINEPREFIX=$TARNWICK_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d" WINEARCH=win64

# A private Xvfb display for the tests that make windows; Xvfb picks a free
# display number itself and writes it to the descriptor we give it.
dfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dfile" >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb_pid" >/dev/null 2>&1 || true
  rm -f "$dfile"
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$dfile" ] && break; sleep 0.1; done
[ -s "$dfile" ] || { echo "test.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$dfile")"

# One prefix and one wineserver for the whole run.
if [ ! -f "$WINEPREFIX/system.reg" ]; then mkdir -p "$WINEPREFIX"; wineboot --init >/dev/null 2>&1 || true; fi
wineserver -p >/dev/null 2>&1 || true
# Start Wine's helper processes (services, the desktop) now, detached from
# ctest: started by a test they would hold its output pipe open.
wine cmd /c exit >/dev/null 2>&1 </dev/null || true
# A test program that crashes must fail at once, not wait behind a crash dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true

cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
