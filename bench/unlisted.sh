#!/usr/bin/env bash
# The cost of --unlisted: the 100,000-entry board checked with and without
# it (the ratio; goal at most 1.2), and a board of 1,000 real ZIP files with
# a FILE_ID.DIZ each that no entry names (the time per archive).
# See the "The unlisted file" section of bench/README.md.
#
#   bench/unlisted.sh              ROUNDS (default 7) alternating runs, medians
#
# Environment: BUILD_DIR (default build/release, built here with the
# benchmark tools unless NO_BUILD=1), BENCH_DIR (default /tmp/lstchk-bench).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
bench_dir=${BENCH_DIR:-/tmp/lstchk-bench}
rounds=${ROUNDS:-7}
build=${BUILD_DIR:-$root/build/release}
if [[ -z ${NO_BUILD:-} ]]; then
  if [[ -z ${BUILD_DIR:-} ]]; then
    (cd "$root" && cmake --preset release -DLSTCHK_BENCH=ON >/dev/null)
  else
    cmake -B "$build" -DLSTCHK_BENCH=ON >/dev/null
  fi
  cmake --build "$build" --target lstchk make_board >/dev/null
fi
lstchk=$build/src/lstchk

# Seconds of one headless run in the board, its outputs thrown away.
timed() {
  local dir=$1; shift
  local start=$EPOCHREALTIME
  (cd "$dir" && "$lstchk" "$@" </dev/null >/dev/null 2>&1) || true
  echo "$EPOCHREALTIME - $start" | bc -l
}

median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# Medians of alternating runs without and with --unlisted: "plain unlisted".
compare() {
  local dir=$1 plain=() with=()
  timed "$dir" >/dev/null  # a warm-up: the directories in the page cache
  for ((r = 0; r < rounds; r++)); do
    plain+=("$(timed "$dir")")
    with+=("$(timed "$dir" --unlisted UNLISTED.TXT)")
  done
  echo "$(printf '%s\n' "${plain[@]}" | median) $(printf '%s\n' "${with[@]}" | median)"
}

board=$bench_dir/u100k
mkdir -p "$bench_dir"
"$build/bench/make_board" "$board" 100000 --files 2000 >/dev/null
read -r plain with < <(compare "$board")
unlisted=$(grep -c '^[^ \\*]' "$board/UNLISTED.TXT" || true)

zips=$bench_dir/zips1000
if [[ ! -f $zips/.made ]]; then
  rm -rf "$zips" && mkdir -p "$zips/files"
  python3 - "$zips/files" <<'PY'
import os, sys, zipfile
for i in range(1000):
    with zipfile.ZipFile(os.path.join(sys.argv[1], "arc%04d.zip" % i), "w",
                         zipfile.ZIP_DEFLATED) as z:
        z.writestr("PROGRAM.EXE", os.urandom(20000))
        z.writestr("README.TXT", "Read me first.\r\n" * 200)
        z.writestr("FILE_ID.DIZ", "".join("Archive %d, line %d of its description\r\n"
                                          % (i, n) for n in range(1, 9)))
PY
  printf '1\r\nFILES\\\r\nFILES.LST\r\nNEW.LST\r\n' >"$zips/LSTCHK.CNF"
  printf '\\FMS CHAPTER: no entry names any of the archives here\r\n' >"$zips/FILES.LST"
  touch "$zips/.made"
fi
read -r zplain zwith < <(compare "$zips")
described=$(sed -n 's/.*(with a FILE_ID.DIZ description: \([0-9]*\)).*/\1/p' \
  <(cd "$zips" && "$lstchk" --unlisted UNLISTED.TXT </dev/null 2>/dev/null))

printf '%-46s %9s %9s %7s\n' "case" "plain s" "unlisted" "ratio"
printf '%-46s %9.3f %9.3f %7.2f\n' "100,000 entries, $unlisted files no entry names" \
  "$plain" "$with" "$(echo "$with / $plain" | bc -l)"
printf '%-46s %9.3f %9.3f %7.2f\n' "1,000 ZIPs, $described with FILE_ID.DIZ read" \
  "$zplain" "$zwith" "$(echo "$zwith / $zplain" | bc -l)"
printf 'per archive: %.1f us\n' "$(echo "($zwith - $zplain) * 1000000 / 1000" | bc -l)"
ratio_ok=$(echo "$with / $plain <= 1.2" | bc -l)
echo "target --unlisted <= 1.2x on 100,000 entries: $([[ $ratio_ok == 1 ]] && echo met || echo MISSED)"
