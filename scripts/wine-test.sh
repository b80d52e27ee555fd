#!/usr/bin/env bash
# Runs one test program under Wine for ctest. The program's output goes to a
# file that is printed when the program has ended: a Wine helper process that
# the test happens to start (a console host, a service) inherits the output
# handles and may live on, and holding ctest's pipe it would keep the test
# "running" until its time-out although the program itself has ended.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=$(mktemp)
"$here/wine-run.sh" "$@" >"$out" 2>&1 </dev/null
rc=$?
cat "$out"
rm -f "$out"
exit $rc
