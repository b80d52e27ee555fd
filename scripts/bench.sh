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
# The same private display as the tests: the grid benchmark makes windows.
source "$root/scripts/headless-session.sh"

for exe in "$build"/bench/*.exe; do
  name=$(basename "$exe" .exe)
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
  "$root/scripts/wine-run.sh" "$exe"
done
