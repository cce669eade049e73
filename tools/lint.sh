#!/usr/bin/env bash
# clang-tidy over every source of a build directory's compile_commands.json
# (the libraries, the program, the tests), then cppcheck over src/. Exits
# non-zero on any finding.
#
#   tools/lint.sh [build-dir]    default: build/lint, configured here
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/lint}
if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLSTCHK_BENCH=OFF >/dev/null
fi
# The tests include headers found only after a build step has run; none is
# generated, so configuring is enough.

status=0
mapfile -t sources < <(python3 - "$build/compile_commands.json" <<'PY'
import json, os, sys
root = os.getcwd()
for entry in json.load(open(sys.argv[1])):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    rel = os.path.relpath(path, root)
    if rel.startswith(("src/", "tests/", "fuzz/")):
        print(rel)
PY
)
echo "== clang-tidy: ${#sources[@]} files"
if [ ${#sources[@]} -gt 0 ]; then
  printf '%s\n' "${sources[@]}" | sort -u |
    xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet >"$build/clang-tidy.log" 2>&1 || status=1
  grep -E 'warning:|error:' "$build/clang-tidy.log" && status=1
fi

echo "== cppcheck: src/"
cppcheck --quiet --error-exitcode=1 --std=c++20 --language=c++ \
  --enable=warning,performance,portability --inline-suppr \
  --suppressions-list=.cppcheck-suppressions -I src src || status=1

if [ $status -ne 0 ]; then
  echo "lint: findings above" >&2
else
  echo "lint: clean"
fi
exit $status
