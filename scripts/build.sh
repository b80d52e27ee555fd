#!/usr/bin/env bash
# Sets up what is missing, then configures and builds the program (and, with
# --tests, the test programs) into $TARNWICK_BUILD_DIR (default: build/).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TARNWICK_BUILD_DIR:-$root/build}
tests=OFF
# The test build compiles the benchmarks too, so they never rot unnoticed.
[ "${1:-}" = "--tests" ] && tests=ON

deps_file=$("$root/scripts/setup.sh" | tail -n1)
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
      -DTARNWICK_DEPS_FILE="$deps_file" -DTARNWICK_TESTS=$tests -DTARNWICK_BENCH=$tests >/dev/null
cmake --build "$build" -j"$(nproc)"
