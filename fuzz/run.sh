#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang, AddressSanitizer,
# UBSan) and runs each for a bounded time from its seed corpus. Fails on
# the first crash, leak, hang, memory blow-up or sanitizer report; the
# input that caused it is left in the build's artifacts directory.
#
#   fuzz/run.sh [target...]     FUZZ_SECONDS (60), FUZZ_BUILD_DIR (build/fuzz)
#                               default: every fuzz/NAME_fuzz.cpp, as NAME
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD_DIR:-build/fuzz}
# Absolute paths: some targets change into a scratch directory.
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # Every NAME_fuzz.cpp is a target, as fuzz/CMakeLists.txt builds them.
  for source in fuzz/*_fuzz.cpp; do
    name=${source#fuzz/}
    targets+=("${name%_fuzz.cpp}")
  done
fi

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/lstchk-fuzzrun-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

for target in "${targets[@]}"; do
  # New inputs go to a working corpus outside the repository; the seeds
  # stay as committed.
  work="$build/corpus/$target"
  artifacts="$build/artifacts/$target/"
  mkdir -p "$work" "$artifacts"
  echo "== fuzz_$target: ${seconds}s"
  if ! TMPDIR="$scratch" "$build/fuzz/fuzz_$target" "$work" "$PWD/fuzz/corpus/$target" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      -artifact_prefix="$artifacts" -print_final_stats=1 >"$build/fuzz_$target.log" 2>&1; then
    tail -n 60 "$build/fuzz_$target.log"
    echo "fuzz_$target FAILED; inputs in $artifacts" >&2
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|Done )' "$build/fuzz_$target.log" || true
done
echo "fuzzing: ${#targets[@]} targets, no failure"
