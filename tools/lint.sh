#!/usr/bin/env bash
# clang-tidy over every source of a build directory's compile_commands.json
# (the libraries, the program, the tests), then cppcheck over src/, then a
# check that src/ starts no shell or other program. Exits non-zero on any
# finding.
#
#   tools/lint.sh [build-dir]    default: build/lint, configured here
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/lint}
if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLSTCHK_BENCH=OFF >/dev/null
fi
# The generated headers are written when the build is configured, so
# configuring is enough for clang-tidy.

status=0
root=$(pwd -P)
mapfile -t sources < <(grep -o '"file": *"[^"]*"' "$build/compile_commands.json" |
  sed -e 's/^"file": *"//' -e 's/"$//' | sed -n "s|^$root/||p" | grep -E '^(src|tests|fuzz)/' | sort -u)
echo "== clang-tidy: ${#sources[@]} files"
if [ ${#sources[@]} -gt 0 ]; then
  printf '%s\n' "${sources[@]}" |
    xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet >"$build/clang-tidy.log" 2>&1 || status=1
  if [ $status -ne 0 ]; then
    grep -E -A3 'warning:|error:' "$build/clang-tidy.log" || tail -n 40 "$build/clang-tidy.log"
  fi
fi

echo "== cppcheck: src/"
cppcheck --quiet --error-exitcode=1 --std=c++20 --language=c++ \
  --enable=warning,performance,portability --inline-suppr \
  --suppressions-list=.cppcheck-suppressions -I src src || status=1

# No listing line, settings text or typed answer may ever reach a shell or
# another program: the program starts none.
echo "== no shell or child process in src/"
if grep -rnE '\b(system|popen|exec[lv]p?e?|posix_spawnp?|fork)[[:space:]]*\(' src/; then
  status=1
fi

if [ $status -ne 0 ]; then
  echo "lint: findings above" >&2
else
  echo "lint: clean"
fi
exit $status
