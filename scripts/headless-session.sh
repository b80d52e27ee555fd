# Sourced by test.sh and bench.sh: a private Wine prefix and wineserver and a
# private headless X display for programs that make windows. Needs $build;
# ends the display and the wineserver when the calling script exits.
export TARNWICK_WINEPREFIX=${TARNWICK_WINEPREFIX:-$build/wineprefix}
export WINEPREFIX=$TARNWICK_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d" WINEARCH=win64

# Xvfb picks a free display number itself and writes it to the descriptor we give it.
tw_display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tw_display_file" >/dev/null 2>&1 &
tw_xvfb_pid=$!
tw_end_session() {
  wineserver -k >/dev/null 2>&1 || true
  kill "$tw_xvfb_pid" >/dev/null 2>&1 || true
  rm -f "$tw_display_file"
}
trap tw_end_session EXIT
for _ in $(seq 100); do [ -s "$tw_display_file" ] && break; sleep 0.1; done
[ -s "$tw_display_file" ] || { echo "$(basename "$0"): Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$tw_display_file")"

# One prefix and one wineserver for the whole run.
if [ ! -f "$WINEPREFIX/system.reg" ]; then mkdir -p "$WINEPREFIX"; wineboot --init >/dev/null 2>&1 || true; fi
wineserver -p >/dev/null 2>&1 || true
