#!/usr/bin/env bash
# clang-tidy over every source of a build directory's compile_commands.json
# (the libraries, the program, the tests, the fuzz targets, the benchmark
# tools), then cppcheck over src/, fuzz/ and bench/, then clang-format's
# check of the layout, then a check that src/ starts no shell or other
# program, then tools/check_layers.py (every include points down the layers).
# Exits non-zero on any finding.
#
#   tools/lint.sh [build-dir]    default: build/lint, configured here afresh;
#                                a given build-dir is taken as it is (configured
#                                so only when it has not been)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/lint}
if [ $# -eq 0 ] || [ ! -f "$build/compile_commands.json" ]; then
  # The fuzz targets are configured only for clang; they are never linked
  # here. Afresh, so that a tree configured earlier with other options or
  # another compiler cannot leave sources out.
  cmake --fresh -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DLSTCHK_FUZZ=ON -DLSTCHK_BENCH=ON >/dev/null
fi
# The generated headers are written when the build is configured, so
# configuring is enough for clang-tidy.

status=0
root=$(pwd -P)
mapfile -t sources < <(grep -o '"file": *"[^"]*"' "$build/compile_commands.json" |
  sed -e 's/^"file": *"//' -e 's/"$//' | sed -n "s|^$root/||p" | grep -E '^(src|tests|fuzz|bench)/' | sort -u)
echo "== clang-tidy: ${#sources[@]} files"
if [ ${#sources[@]} -gt 0 ]; then
  printf '%s\n' "${sources[@]}" |
    xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet >"$build/clang-tidy.log" 2>&1 || status=1
  if [ $status -ne 0 ]; then
    grep -E -A3 'warning:|error:' "$build/clang-tidy.log" || tail -n 40 "$build/clang-tidy.log"
  fi
fi

echo "== cppcheck: src/ fuzz/ bench/"
cppcheck --quiet --error-exitcode=1 --std=c++20 --language=c++ \
  --enable=warning,performance,portability,unusedFunction --inline-suppr \
  --suppressions-list=.cppcheck-suppressions -I src src fuzz bench || status=1

# Every tracked source in the layout of .clang-format.
mapfile -t formatted < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
  'fuzz/*.cpp' 'fuzz/*.h' 'bench/*.cpp' 'bench/*.h')
echo "== clang-format: ${#formatted[@]} files"
if [ ${#formatted[@]} -gt 0 ]; then
  clang-format --dry-run --Werror "${formatted[@]}" || status=1
fi

# No listing line, settings text or typed answer may ever reach a shell or
# another program: lstchk starts none. lstchk-replace starts lstchk itself,
# by execv with the operator's words as they are, and only in that file.
echo "== no shell or child process in src/"
if grep -rnE '\b(system|popen|exec[lv]p?e?|posix_spawnp?|fork)[[:space:]]*\(' src/ |
  grep -vE '^src/replace/lstchk_child_posix\.cpp:[0-9]+:.*\b(fork|execvp?)\('; then
  status=1
fi

echo "== layers"
python3 tools/check_layers.py || status=1

if [ $status -ne 0 ]; then
  echo "lint: findings above" >&2
else
  echo "lint: clean"
fi
exit $status
