# Sourced by the test and session scripts: the pieces of a private Wine
# session. A template prefix is made once (wineboot takes 10-15 s) and kept
# while the Wine version stays; each test shard runs in a copy of it, with its
# own wineserver and its own Xvfb display, so that no shard's windows, focus,
# registry or named objects meet another's.

# The environment every Wine process of the project runs with.
tw_wine_env() {
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=,winemenubuilder.exe=d}
  export WINEARCH=win64
}

tw_session_fail() {
  echo "$(basename "$0"): $*" >&2
  return 1
}

# Makes the template prefix $1 unless it is there for this Wine already. A
# template made by another Wine would make every copy update itself at start.
# Callers that may run side by side hold a lock around it (see tw_template).
tw_make_template() {
  local template=$1 version
  version=$(wine --version 2>/dev/null) || { tw_session_fail "wine does not run"; return 1; }
  # The stamp also names how the template is set up, so that a template made
  # by an older form of this script is made anew.
  version="$version; HID bus without SDL"
  if [ -f "$template/.tw-template" ] && [ "$(cat "$template/.tw-template")" = "$version" ]; then
    return 0
  fi
  rm -rf "$template"
  mkdir -p "$template" || { tw_session_fail "cannot make the template prefix $template"; return 1; }
  (
    tw_wine_env
    export WINEPREFIX=$template
    # wineboot needs no display; without one it cannot start one by mistake.
    unset DISPLAY
    wineboot --init >/dev/null 2>&1 </dev/null
    # A test program that crashes must fail at once, not wait behind a crash dialog.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null
    # Wine's HID bus driver looks for game controllers through SDL some 2,500
    # times a second in every session, idle or not: about 2% of a core each,
    # a quarter of a core for a full suite. No test uses a game controller.
    wine reg add 'HKLM\System\CurrentControlSet\Services\winebus' /v 'Enable SDL' /t REG_DWORD /d 0 /f >/dev/null 2>&1 </dev/null
    # The registry is written out when the server ends by itself, a few
    # seconds after its last client.
    wineserver -w >/dev/null 2>&1
  )
  [ -f "$template/system.reg" ] || { tw_session_fail "wineboot made no prefix in $template"; return 1; }
  tw_end_server "$template"
  rm -f "$template/wineserver"
  echo "$version" >"$template/.tw-template"
}

# The template under a lock: the first caller makes it, the others wait.
tw_template() {
  local template=$1
  mkdir -p "$(dirname "$template")" 2>/dev/null && touch "$template.lock" 2>/dev/null || {
    tw_session_fail "cannot make the template prefix's folder $(dirname "$template")"
    return 1
  }
  (
    flock 9 || exit 1
    tw_make_template "$template"
  ) 9>"$template.lock"
}

# Copies prefix $1 to $2 (which must not exist). The libraries and programs,
# nearly all of the 700 MB, are hard links: Wine only reads them. Every other
# file (the registry, the ini files, the hosts file ...) is a copy of its own,
# since Wine rewrites those in place. Falls back to a full copy across file
# systems.
tw_copy_prefix() {
  local from to=$2
  from=$(cd "$1" && pwd) || return 1
  case $to in /*) ;; *) to=$PWD/$to ;; esac
  if cp -al "$from" "$to" 2>/dev/null; then
    (cd "$from" && find . -type f ! -name .tw-template \
       ! -regex '.*\.\(dll\|exe\|nls\|sys\|drv\|ocx\|cpl\|acm\|tlb\|ds\|com\|ax\|msstyles\)' -print0 |
       xargs -0 -r cp -a --parents --remove-destination -t "$to") || return 1
  else
    rm -rf "$to"
    cp -a "$from" "$to" || return 1
  fi
  rm -f "$to/.tw-template"
}

# Ends the wineserver of prefix $1 and removes its socket folder, which this
# Wine makes anew for every prefix (TMPDIR/wine-XXXXXX, named in the
# prefix's file "wineserver") and leaves behind.
tw_end_server() {
  local prefix=$1 name
  [ -d "$prefix" ] || return 0
  name=$(cat "$prefix/wineserver" 2>/dev/null)
  # A server that has already ended is no failure here.
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
  case $name in
    wine-*[!A-Za-z0-9-]* | "") ;;
    wine-*) rm -rf "${TMPDIR:-/tmp}/$name" ;;
  esac
}

# Starts a private Xvfb and sets DISPLAY and TW_XVFB_PID. Xvfb picks a free
# display number itself and writes it to the descriptor it is given.
tw_start_display() {
  local file log
  file=$(mktemp) && log=$(mktemp) || { tw_session_fail "no temporary file for the display"; return 1; }
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$file" >"$log" 2>&1 </dev/null &
  TW_XVFB_PID=$!
  local _
  for _ in $(seq 200); do
    [ -s "$file" ] && break
    kill -0 "$TW_XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -s "$file" ]; then
    local how="it did not answer within 10 s"
    if ! kill -0 "$TW_XVFB_PID" 2>/dev/null; then
      wait "$TW_XVFB_PID"
      how="it ended with status $?"
    fi
    kill "$TW_XVFB_PID" >/dev/null 2>&1
    tw_session_fail "Xvfb gave no display ($how) $(tail -n3 "$log" | tr '\n' ' ')"
    rm -f "$file" "$log"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$file")"
  rm -f "$file" "$log"
}
