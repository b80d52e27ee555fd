#!/usr/bin/env bash
# Runs one test program (one ctest entry) under Wine.
#
# With TW_WINE_TEMPLATE set (the build's ctest entries set it to the build's
# template prefix), the entry runs in a Wine session of its own: a copy of the
# template prefix, its own wineserver and its own Xvfb display, all ended and
# removed when it is done. Entries then run side by side without one's real
# input, focus or registry reaching another's. A session that cannot be made
# fails the entry at once, saying why.
#
# Outside such a session the program's output goes to a file that is printed
# when the program has ended: a Wine helper process that the test happens to
# start (a console host, a service) inherits the output handles and may live
# on, and holding ctest's pipe it would keep the test "running" until its
# time-out although the program itself has ended. In a session of its own the
# output goes straight to ctest, so that an entry stopped at its time-out
# still shows how far it got: ending the session's wineserver at the end ends
# every such helper with it.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/wine-session.sh"

# The session runs as a process session of its own, so that the kernel
# shares the cores between it and every other session as between peers: in
# ctest's session, one entry's real-clock test would get a twelfth of the
# time left over by its neighbours. (setsid starts no new process here: ctest
# starts an entry outside any process group of its own, so the pipes and the
# process tree stay as they are.)
#
# The session also runs with address randomisation off (setarch -R, which
# every process of the session inherits). This Wine has no preloader to keep
# its fixed areas free, and with randomisation the loader's heap sometimes
# lands on the shared user data page: the process then fails at its start
# with "failed to map the shared user data" (about one Wine start in 400,
# which a suite of thousands of starts meets every few runs).
if [ -n "${TW_WINE_TEMPLATE:-}" ] && [ -z "${TW_SHARD_OWN_SESSION:-}" ]; then
  export TW_SHARD_OWN_SESSION=1
  exec setarch -R setsid -w "$0" "$@"
fi

# Runs "$@" in the background and waits for it or for the session's
# wineserver, whichever ends first. A server that fails (this Wine's server
# has been seen to stop on an assertion of its own) leaves the session's
# processes waiting for it for ever: the command is then given 2 s to end by
# itself and is stopped after them, and tw_server_status holds the server's
# status. Returns the command's status.
tw_wait_beside_server() {
  "$@" &
  local pid=$! ended rc _
  wait -n -p ended "$pid" "$tw_server_pid"
  rc=$?
  [ "${ended:-}" = "$pid" ] && return $rc
  tw_server_status=$rc
  for _ in 1 2 3 4; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  kill -9 "$pid" 2>/dev/null
  { wait "$pid"; } 2>/dev/null
}

# The session's wineserver failed under the command: says so with the
# server's own last lines and runs the entry once more in a new session. A
# server that fails is Wine's fault, never the test's (this Wine's server has
# been seen to stop on an assertion of its own, about once in 50 loaded
# runs); a second failure fails the entry.
tw_server_failed() {
  local what=$1 said
  shift
  said=$(tail -n 5 "$tw_session/wineserver.log" 2>/dev/null)
  tw_session_fail "the session's wineserver ended (status $tw_server_status) while $what:
${said:-(it printed nothing)}"
  if [ -n "${TW_SESSION_AGAIN:-}" ]; then
    tw_session_fail "it failed in the second session too; the entry fails"
    exit 1
  fi
  tw_session_fail "the entry runs once more in a new session"
  tw_end_shard
  trap - EXIT
  export TW_SESSION_AGAIN=1
  exec "$0" "$@"
}

tw_end_shard() {
  [ -n "${tw_session:-}" ] || return 0
  tw_end_server "$tw_session/prefix"
  # Windows processes that a failed server left behind (they wait for it,
  # spinning; Wine starts its own in sessions of their own): every Windows
  # process (its command line starts with a drive) of this session's prefix.
  local environ pid
  for environ in $(grep -lzx "WINEPREFIX=$tw_session/prefix" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${environ#/proc/}
    pid=${pid%/environ}
    [[ $(head -c3 "/proc/$pid/cmdline" 2>/dev/null) =~ ^[A-Za-z]:\\ ]] && kill -9 "$pid" 2>/dev/null
  done
  [ -n "${TW_XVFB_PID:-}" ] && kill "$TW_XVFB_PID" >/dev/null 2>&1
  rm -rf "$tw_session"
}

if [ -n "${TW_WINE_TEMPLATE:-}" ]; then
  tw_template "$TW_WINE_TEMPLATE" || exit 1
  mkdir -p "$TW_WINE_TEMPLATE.shards"
  tw_session=$(mktemp -d "$TW_WINE_TEMPLATE.shards/XXXXXX") || {
    tw_session_fail "cannot make a session folder in $TW_WINE_TEMPLATE.shards"
    exit 1
  }
  trap tw_end_shard EXIT
  trap 'exit 143' TERM
  trap 'exit 130' INT
  tw_copy_prefix "$TW_WINE_TEMPLATE" "$tw_session/prefix" || {
    tw_session_fail "cannot copy the template prefix $TW_WINE_TEMPLATE to $tw_session/prefix"
    exit 1
  }
  export WINEPREFIX=$tw_session/prefix
  tw_start_display || exit 1
  # ctest ends an entry past its time-out with a kill that no trap sees: a
  # detached watcher then ends the session's wineserver and display.
  # (tail checks the process once a second without starting one.) A session
  # that ended the normal way, or was made anew, has no folder left: then its
  # display's process number may already be another's, and nothing is done.
  setsid -f bash -c 'tail --pid="$1" -f /dev/null; [ -d "$2" ] || exit 0
    source "$4"; tw_end_server "$2/prefix"; kill "$3"; rm -rf "$2"' \
    tw-shard-watch $$ "$tw_session" "$TW_XVFB_PID" "$here/wine-session.sh" >/dev/null 2>&1 </dev/null
  tw_wine_env
  # The session's wineserver runs in the foreground of this script, so that
  # its end is seen (below), and stays until the session ends it. Clients
  # wait for it to take its lock.
  wineserver -f -p >"$tw_session/wineserver.log" 2>&1 </dev/null &
  tw_server_pid=$!
  # Wine's helper processes (services, the desktop) start now, not under the
  # test program's output file. Wine's own error lines are kept for saying
  # why, should it not start.
  tw_wait_beside_server env WINEDEBUG=err+all,fixme-all timeout 120 wine cmd /c exit \
    >"$tw_session/wine-start.log" 2>&1 </dev/null
  rc=$?
  [ -n "${tw_server_status:-}" ] && tw_server_failed "Wine started" "$@"
  if [ $rc -ne 0 ]; then
    how="status $rc"
    [ $rc -eq 124 ] && how="no end within 120 s"
    kill -0 "$TW_XVFB_PID" 2>/dev/null || how="$how; the display's Xvfb has ended"
    tw_session_fail "Wine did not start in the prefix $WINEPREFIX on display $DISPLAY ($how):
$(tail -n 20 "$tw_session/wine-start.log")"
    exit 1
  fi
  # The start above only sets the desktop process going, and Wine ends it
  # again soon after the last process with a window has ended. A process
  # whose first window comes while that desktop is starting or ending gets
  # no window driver for the rest of its life ("The explorer process failed
  # to start"), and on a loaded machine that window is wide: every window
  # test of the entry would fail. So the program TW_SESSION_DESKTOP makes a
  # window first, a new process each time until one is made, and keeps it
  # (and with it the desktop) until the session ends.
  if [ -n "${TW_SESSION_DESKTOP:-}" ]; then
    deadline=$((SECONDS + 120))
    tries=0
    while :; do
      tries=$((tries + 1))
      rm -f "$tw_session/desktop.out"
      env WINEDEBUG=err+all,fixme-all wine "$TW_SESSION_DESKTOP" \
        >"$tw_session/desktop.out" 2>"$tw_session/desktop.log" </dev/null &
      keeper=$!
      while ! grep -qx ready "$tw_session/desktop.out" 2>/dev/null && kill -0 "$keeper" 2>/dev/null &&
            kill -0 "$tw_server_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
        sleep 0.1
      done
      grep -qx ready "$tw_session/desktop.out" 2>/dev/null && break
      if ! kill -0 "$tw_server_pid" 2>/dev/null; then
        wait "$tw_server_pid"
        tw_server_status=$?
        tw_server_failed "the desktop was made" "$@"
      fi
      if [ $SECONDS -ge $deadline ]; then
        kill -9 "$keeper" 2>/dev/null
        tw_session_fail "the session's desktop was not made within 120 s ($tries tries):
$(tail -n 20 "$tw_session/desktop.log")"
        exit 1
      fi
      wait "$keeper" 2>/dev/null
      sleep 1
    done
  fi
fi

if [ -n "${tw_session:-}" ]; then
  tw_wait_beside_server "$here/wine-run.sh" "$@" 2>&1 </dev/null
  rc=$?
  [ -n "${tw_server_status:-}" ] && tw_server_failed "the test ran; the test is stopped" "$@"
  exit $rc
fi
out=$(mktemp)
"$here/wine-run.sh" "$@" >"$out" 2>&1 </dev/null
rc=$?
cat "$out"
rm -f "$out"
exit $rc
