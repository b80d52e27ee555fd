#!/usr/bin/env bash
# Builds Tarnwick and starts it under Wine on the user's X display.
# Arguments are passed to the program, which takes only "/MINIMIZE" and the
# tagged hand-over blocks, e.g.
#   scripts/run.sh "<ADD_TW_ATEM><URL>123456789012</URL></ADD_TW_END>"
# (a second start hands them to the running copy; see README.md).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TARNWICK_BUILD_DIR:-$root/build}
if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: no X display (DISPLAY is not set); Tarnwick is a windowed program and needs one." >&2
  exit 2
fi
"$root/scripts/build.sh"
export TARNWICK_WINEPREFIX=${TARNWICK_WINEPREFIX:-$build/wineprefix}
exec "$root/scripts/wine-run.sh" "$build/tarnwick.exe" "$@"
