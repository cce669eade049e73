#!/usr/bin/env bash
# The speed of --lint: a listing of about 1,000,000 lines linted, against
# its floor, the program's own reading and classification of the same
# lines (bench/read_classify). See "The lint" in bench/README.md.
#
#   bench/lint.sh [ENTRIES]        default 500000 entries (about 1,000,000 lines)
#
# Environment: ROUNDS (7, alternating runs, medians), BUILD_DIR (default
# build/release, built here with the benchmark tools unless NO_BUILD=1),
# BENCH_DIR (default /tmp/lstchk-bench).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
bench_dir=${BENCH_DIR:-/tmp/lstchk-bench}
rounds=${ROUNDS:-7}
entries=${1:-500000}
build=${BUILD_DIR:-$root/build/release}
# shellcheck source=build_tools.sh
. "$here/build_tools.sh"
build_tools lstchk make_board read_classify

board=$bench_dir/lint$entries
mkdir -p "$bench_dir"
"$build/bench/make_board" "$board" "$entries" --dirs 1 --files 100 >/dev/null
listing=$board/files.lst
lines=$(wc -l <"$listing" | tr -d ' ')

times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
# "wall cpu" seconds of one run, its output thrown away.
timed() {
  /usr/bin/time -f '%e %U %S' -o "$times_file" "$@" >/dev/null 2>&1 || true
  awk '{printf "%s %.3f\n", $1, $2 + $3}' "$times_file"
}
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

timed "$build/src/lstchk" --lint "$listing" >/dev/null  # the listing in the page cache
runs=$(for ((r = 0; r < rounds; r++)); do
  echo "floor $(timed "$build/bench/read_classify" "$listing")"
  echo "lint $(timed "$build/src/lstchk" --lint "$listing")"
done)
pick() { awk -v k="$1" -v f="$2" '$1 == k {print $f}' <<<"$runs" | median; }
fw=$(pick floor 2) fc=$(pick floor 3) lw=$(pick lint 2) lc=$(pick lint 3)
printf '%s lines: read and classify %.3f s wall %.3f s cpu; --lint %.3f s wall %.3f s cpu\n' \
  "$lines" "$fw" "$fc" "$lw" "$lc"
# Within a tenth of the floor counts as the same time: the runs' own spread.
awk -v f="$fw" -v l="$lw" 'BEGIN {
  r = (f > 0) ? l / f : 0
  verdict = (l <= f * 1.1) ? "met" : "MISSED"
  printf "ratio (wall): %.2f; target --lint at most the time of reading and classifying: %s\n", r, verdict
}'
