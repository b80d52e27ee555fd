#!/usr/bin/env bash
# Builds Tarnwick and starts it under Wine on the user's X display.
# Arguments are passed to the program (an item number, "/MINIMIZE", ...).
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
