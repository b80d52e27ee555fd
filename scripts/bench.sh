#!/usr/bin/env bash
# Builds the benchmark programs and runs each under Wine, printing its
# measurements. Extra arguments select benchmarks by name (default: all).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TARNWICK_BUILD_DIR:-$root/build}
deps_file=$("$root/scripts/setup.sh" | tail -n1)
# The snipe timing benchmark runs against the tests' fake site, so the test
# support is configured too; only the benchmark programs are built.
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
      -DTARNWICK_DEPS_FILE="$deps_file" -DTARNWICK_TESTS=ON -DTARNWICK_BENCH=ON >/dev/null
targets=()
for src in "$root"/bench/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build "$build" -j"${TARNWICK_JOBS:-$(nproc)}" --target "${targets[@]}"
# The same private display as the tests: the grid benchmark makes windows.
source "$root/scripts/headless-session.sh"

for exe in "$build"/bench/*.exe; do
  name=$(basename "$exe" .exe)
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
  "$root/scripts/wine-run.sh" "$exe"
  # The snipe timing runs again with idle connections dropped after 10 s,
  # and once with every processor kept busy.
  if [ "$name" = SnipeTimingBench ]; then
    "$root/scripts/wine-run.sh" "$exe" --idle-drop=10
    "$root/scripts/wine-run.sh" "$exe" --load
  fi
done
