#!/usr/bin/env bash
# Sets up what is missing, builds the program and every test program, and
# runs all tests under Wine on a private headless X display.
# Extra arguments go to ctest (for example -R model_tests).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TARNWICK_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" --tests

export TARNWICK_WINEPREFIX=${TARNWICK_WINEPREFIX:-$build/wineprefix}
export WINEPREFIX=$TARNWICK_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64

# A private Xvfb display for the tests that make windows.
display=""
for n in $(seq 90 130); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "test.sh: no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb_pid" >/dev/null 2>&1 || true
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

# One prefix and one wineserver for the whole run.
if [ ! -f "$WINEPREFIX/system.reg" ]; then mkdir -p "$WINEPREFIX"; wineboot --init >/dev/null 2>&1 || true; fi
wineserver -p >/dev/null 2>&1 || true

cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
