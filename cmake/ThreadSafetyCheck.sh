#!/usr/bin/env bash
# Clang's thread-safety analysis over the program's sources: every access to
# a member that says which lock guards it (GUARDED_BY), every call that needs
# a lock (REQUIRES) and the order of the numbered locks (ACQUIRED_AFTER) is
# checked; any finding, or a source clang cannot parse, fails. Clang only
# parses (nothing is built), for the mingw-w64 target with gcc's own C++ and
# mingw headers. The files go to clang in parallel. Run by ctest:
#   ThreadSafetyCheck.sh <source root> <clang++> <mingw g++> <jobs> [--shard=<k>/<n>] [--list]
#                        [-I<dir>|-D<name>]... [-- <file>...]
# Without files: every .cpp of the program's folders (tests/ and bench/ are
# not the program) that sees an annotation. Files are relative to the source
# root or absolute. --shard=k/n checks only slice k (0 to n-1) of the files:
# the n slices together check every file once, so n runs side by side share
# the work. --list prints the files the run would check and checks none.
set -uo pipefail
root=$1 clang=$2 gcc=$3 jobs=$4
shift 4
flags=()
shard=0 shards=1 list=0
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  case $1 in
    --shard=*/*)
      shard=${1#--shard=} shards=${shard#*/} shard=${shard%/*}
      if ! [[ $shard =~ ^[0-9]+$ && $shards =~ ^[0-9]+$ ]] || [ "$shards" -lt 1 ] || [ "$shard" -ge "$shards" ]; then
        echo "Thread safety: $1 names no slice" >&2
        exit 2
      fi
      ;;
    --list) list=1 ;;
    *) flags+=("$1") ;;
  esac
  shift
done
[ $# -gt 0 ] && shift
cd "$root" || exit 2
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  sources() {
    find . -path ./tests -prune -o -path ./bench -prune -o -path './build*' -prune -o -path './.*' -prune \
      -o -name "$1" -print | sed 's|^\./||' | sort
  }
  # Only a source that sees an annotation (through any chain of the
  # program's headers) can break a rule: the headers that reach
  # ThreadAnnotations.h, then the sources that include one of them.
  mapfile -t headers < <(sources '*.h')
  reach=(base/ThreadAnnotations.h)
  while :; do
    pattern=$(printf '%s\n' "${reach[@]}" | sed 's/[.]/[.]/g' | paste -sd'|')
    mapfile -t more < <(grep -lE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($pattern)\"" "${headers[@]}" |
                        grep -vxF -f <(printf '%s\n' "${reach[@]}") || true)
    [ ${#more[@]} -eq 0 ] && break
    reach+=("${more[@]}")
  done
  pattern=$(printf '%s\n' "${reach[@]}" | sed 's/[.]/[.]/g' | paste -sd'|')
  mapfile -t all < <(sources '*.cpp')
  mapfile -t files < <(grep -lE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($pattern)\"" "${all[@]}")
  [ "$list" -eq 1 ] || echo "Thread safety: ${#files[@]} of ${#all[@]} source files see the lock annotations"
fi
# A slice takes every n-th file of the sorted list, so that the files of one
# folder (which tend to cost alike) are spread over the slices.
if [ "$shards" -gt 1 ]; then
  total=${#files[@]}
  slice=()
  for ((i = shard; i < total; i += shards)); do slice+=("${files[i]}"); done
  files=("${slice[@]}")
  [ "$list" -eq 1 ] || echo "Thread safety: slice $shard of $shards: ${#files[@]} of the $total files"
fi
if [ "$list" -eq 1 ]; then
  [ ${#files[@]} -eq 0 ] || printf '%s\n' "${files[@]}"
  exit 0
fi
if [ ${#files[@]} -eq 0 ] && [ "$shards" -gt 1 ]; then
  echo "Thread safety: slice $shard of $shards is empty"
  exit 0
fi
# gcc's include folders, but not its own intrinsics folder: clang has its own.
mapfile -t system < <("$gcc" -xc++ -E -v /dev/null 2>&1 |
                      sed -n '/#include <...> search starts here/,/End of search list/p' | grep '^ ' |
                      grep -v '/[0-9]*-posix/include$' | sed 's/^ *//')
args=(--target=x86_64-w64-mingw32 -std=c++20 -nostdinc++ -Wno-ignored-attributes
      -Wthread-safety -Wthread-safety-beta -Werror=thread-safety -Werror=thread-safety-beta -I"$root")
for dir in "${system[@]}"; do args+=(-isystem "$dir"); done
args+=("${flags[@]}")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '%s\n' "${args[@]}" >"$out/args"
export clang out
# The Windows and standard headers, parsed once into a precompiled header
# that every file's parse starts from: they are most of each file's parse
# and hold no lock annotation. Files include them again at no cost (their
# guards), and the Windows headers come in the order framework/Win.h keeps.
cat >"$out/common.h" <<'HEADERS'
#include "framework/Win.h"
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
HEADERS
if ! setsid -w "$clang" @"$out/args" -x c++-header "$out/common.h" -o "$out/common.pch" >"$out/common.log" 2>&1; then
  grep -E 'error:' "$out/common.log" | head -50
  echo "Thread safety: the common Windows and standard headers do not parse"
  exit 1
fi
# Each clang runs as a process session of its own. The kernel shares the
# cores between sessions as between peers (as it does between the test
# entries' Wine sessions, scripts/wine-test.sh): in ctest's session, all the
# check's runs together would get one session's share, on a loaded machine a
# small part of the cores the slices are counted for, and the slices would
# run out their time.
check_one() {
  local log
  log="$out/$(printf '%s' "$1" | tr '/' '_').log"
  setsid -w "$clang" @"$out/args" -fsyntax-only -include-pch "$out/common.pch" "$1" >"$log" 2>&1 ||
    echo "$1" >>"$out/failed"
}
export -f check_one
printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'check_one "$1"' _
if [ -s "$out/failed" ]; then
  cat "$out"/*.log | grep -E 'error:|note:' | grep -v 'note: .*requested here' | head -200
  echo "Thread safety: $(sort -u "$out/failed" | wc -l) of ${#files[@]} source file(s) break the lock rules or do not parse"
  exit 1
fi
echo "Thread safety: ${#files[@]} source files follow the lock rules"
