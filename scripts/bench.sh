#!/usr/bin/env bash
# Builds the benchmark programs and runs each under Wine, printing its
# measurements. Extra arguments select benchmarks by name (default: all).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TARNWICK_BUILD_DIR:-$root/build}
deps_file=$("$root/scripts/setup.sh" | tail -n1)
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
      -DTARNWICK_DEPS_FILE="$deps_file" -DTARNWICK_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
export TARNWICK_WINEPREFIX=${TARNWICK_WINEPREFIX:-$build/wineprefix}
export WINEPREFIX=$TARNWICK_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d" WINEARCH=win64

# The same private Xvfb display as the tests: the grid benchmark makes windows.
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
[ -s "$dfile" ] || { echo "bench.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$dfile")"
if [ ! -f "$WINEPREFIX/system.reg" ]; then mkdir -p "$WINEPREFIX"; wineboot --init >/dev/null 2>&1 || true; fi
wineserver -p >/dev/null 2>&1 || true

for exe in "$build"/bench/*.exe; do
  name=$(basename "$exe" .exe)
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
  "$root/scripts/wine-run.sh" "$exe"
done
