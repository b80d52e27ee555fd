#!/usr/bin/env bash
# Sets up what is missing, then configures and builds the program (and, with
# --tests, the test programs) into $TARNWICK_BUILD_DIR (default: build/).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TARNWICK_BUILD_DIR:-$root/build}
tests=OFF
# The test build compiles the benchmarks too, so they never rot unnoticed.
[ "${1:-}" = "--tests" ] && tests=ON

# A caller that has run the set-up already passes the file it printed.
deps_file=${TARNWICK_DEPS_FILE:-}
[ -n "$deps_file" ] || deps_file=$("$root/scripts/setup.sh" | tail -n1)
# ccache keeps compiled objects between builds and between clones of the
# tree: paths under the tree's root are hashed relative to it.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" "${launcher[@]}" \
      -DTARNWICK_DEPS_FILE="$deps_file" -DTARNWICK_TESTS=$tests -DTARNWICK_BENCH=$tests >/dev/null
cmake --build "$build" -j"${TARNWICK_JOBS:-$(nproc)}"
