#!/usr/bin/env bash
# Clang's thread-safety analysis over the program's sources: every access to
# a member that says which lock guards it (GUARDED_BY), every call that needs
# a lock (REQUIRES) and the order of the numbered locks (ACQUIRED_AFTER) is
# checked; any finding, or a source clang cannot parse, fails. Clang only
# parses (nothing is built), for the mingw-w64 target with gcc's own C++ and
# mingw headers. The files go to clang in parallel. Run by ctest:
#   ThreadSafetyCheck.sh <source root> <clang++> <mingw g++> <jobs> [-I<dir>|-D<name>]... [-- <file>...]
# Without files: every .cpp of the program's folders (tests/ and bench/ are
# not the program) that sees an annotation. Files are relative to the source
# root or absolute.
set -uo pipefail
root=$1 clang=$2 gcc=$3 jobs=$4
shift 4
flags=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do flags+=("$1"); shift; done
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
  echo "Thread safety: ${#files[@]} of ${#all[@]} source files see the lock annotations; checking those"
fi
# gcc's include folders, but not its own intrinsics folder: clang has its own.
mapfile -t system < <("$gcc" -xc++ -E -v /dev/null 2>&1 |
                      sed -n '/#include <...> search starts here/,/End of search list/p' | grep '^ ' |
                      grep -v '/[0-9]*-posix/include$' | sed 's/^ *//')
args=(--target=x86_64-w64-mingw32 -std=c++20 -fsyntax-only -nostdinc++ -Wno-ignored-attributes
      -Wthread-safety -Wthread-safety-beta -Werror=thread-safety -Werror=thread-safety-beta -I"$root")
for dir in "${system[@]}"; do args+=(-isystem "$dir"); done
args+=("${flags[@]}")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '%s\n' "${args[@]}" >"$out/args"
export clang out
check_one() {
  local log
  log="$out/$(printf '%s' "$1" | tr '/' '_').log"
  "$clang" @"$out/args" "$1" >"$log" 2>&1 || echo "$1" >>"$out/failed"
}
export -f check_one
printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'check_one "$1"' _
if [ -s "$out/failed" ]; then
  cat "$out"/*.log | grep -E 'error:|note:' | grep -v 'note: .*requested here' | head -200
  echo "Thread safety: $(sort -u "$out/failed" | wc -l) of ${#files[@]} source file(s) break the lock rules or do not parse"
  exit 1
fi
echo "Thread safety: ${#files[@]} source files follow the lock rules"
