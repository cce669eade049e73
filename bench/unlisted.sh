#!/usr/bin/env bash
# The cost of --unlisted: the 100,000-entry board checked with and without
# it (the ratio; goal at most 1.2), and a board of 1,000 real ZIP files with
# a FILE_ID.DIZ each that no entry names (the time per archive); and the
# floor of the first board's cost, one stat of each file no entry names
# (bench/stat_floor). See the "The unlisted file" section of
# bench/README.md.
#
#   bench/unlisted.sh              ROUNDS (default 7) alternating runs, medians
#
# Environment: BUILD_DIR (default build/release, built here with the
# benchmark tools unless NO_BUILD=1), BENCH_DIR (default /tmp/lstchk-bench),
# PIN (the cores every timed run is pinned to, taskset; default the last
# two, as bench/run.sh).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
bench_dir=${BENCH_DIR:-/tmp/lstchk-bench}
rounds=${ROUNDS:-7}
pin=${PIN:-$(($(nproc) - 2)),$(($(nproc) - 1))}
build=${BUILD_DIR:-$root/build/release}
# shellcheck source=build_tools.sh
. "$here/build_tools.sh"
build_tools lstchk make_board stat_floor
lstchk=$build/src/lstchk

# "wall cpu" seconds of one headless run in the board (cpu: user + system,
# which a loaded machine leaves as it is), its outputs thrown away; to the
# microsecond (the child's own accounting), not to the hundredth as time(1).
timed() {
  local dir=$1; shift
  (cd "$dir" && taskset -c "$pin" python3 -c '
import resource, subprocess, sys, time
def cpu():
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    return used.ru_utime + used.ru_stime
before, start = cpu(), time.monotonic()
subprocess.run(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
               stderr=subprocess.DEVNULL)
print("%.4f %.4f" % (time.monotonic() - start, cpu() - before))' "$lstchk" "$@")
}

median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# Medians of alternating runs without and with --unlisted:
# "wall-plain wall-unlisted cpu-plain cpu-unlisted".
compare() {
  local dir=$1 runs
  timed "$dir" >/dev/null  # a warm-up: the directories in the page cache
  runs=$(for ((r = 0; r < rounds; r++)); do
    echo "plain $(timed "$dir")"
    echo "unlisted $(timed "$dir" --unlisted UNLISTED.TXT)"
  done)
  local pw uw pc uc
  pw=$(awk '$1 == "plain" {print $2}' <<<"$runs" | median)
  uw=$(awk '$1 == "unlisted" {print $2}' <<<"$runs" | median)
  pc=$(awk '$1 == "plain" {print $3}' <<<"$runs" | median)
  uc=$(awk '$1 == "unlisted" {print $3}' <<<"$runs" | median)
  echo "$pw $uw $pc $uc"
}

# One line of the table.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (a > 0) printf "%.2f", b / a; else print "-"}'; }
row() {
  printf '%-44s %7.3f %7.3f %6s   %7.3f %7.3f %6s\n' "$1" "$2" "$3" "$(ratio "$2" "$3")" \
    "$4" "$5" "$(ratio "$4" "$5")"
}

board=$bench_dir/u100k
mkdir -p "$bench_dir"
"$build/bench/make_board" "$board" 100000 --files 2000 >/dev/null
read -r plain with cplain cwith < <(compare "$board")
unlisted=$(grep -c '^[^ \\*]' "$board/UNLISTED.TXT" || true)
read -r stated floor < <(taskset -c "$pin" "$build/bench/stat_floor" "$board" "$board/UNLISTED.TXT")

# The same size where the entries name nearly every file (20,000 files,
# 100,000 entries all naming one): the cost of the marks and the walk.
named=$bench_dir/u100k-named
"$build/bench/make_board" "$named" 100000 --files 400 --found 100 >/dev/null
read -r nplain nwith ncplain ncwith < <(compare "$named")
nunlisted=$(grep -c '^[^ \\*]' "$named/UNLISTED.TXT" || true)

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
read -r zplain zwith zcplain zcwith < <(compare "$zips")
described=$(sed -n 's/.*(with a FILE_ID.DIZ description: \([0-9]*\)).*/\1/p' \
  <(cd "$zips" && "$lstchk" --unlisted UNLISTED.TXT </dev/null 2>/dev/null))

printf '%-44s %7s %7s %6s   %7s %7s %6s\n' "case (medians, seconds)" "wall" "--unl." "ratio" \
  "cpu" "--unl." "ratio"
row "100,000 entries, $unlisted files no entry names" "$plain" "$with" "$cplain" "$cwith"
row "100,000 entries, $nunlisted files no entry names" "$nplain" "$nwith" "$ncplain" "$ncwith"
row "1,000 ZIPs, $described with FILE_ID.DIZ read" "$zplain" "$zwith" "$zcplain" "$zcwith"
awk -v pw="$zplain" -v uw="$zwith" -v pc="$zcplain" -v uc="$zcwith" \
  'BEGIN {printf "per archive: %.0f us wall, %.0f us cpu\n", (uw - pw) * 1000, (uc - pc) * 1000}'
awk -v n="$stated" -v f="$floor" -v pc="$cplain" 'BEGIN {printf "floor: %d stats, %.3f s; the run without plus them, against it: %.2fx (cpu)\n", n, f, (pc + f) / pc}'
for pair in "$plain $with" "$nplain $nwith"; do
  read -r p w <<<"$pair"
  echo "target --unlisted <= 1.2x (wall): $(ratio "$p" "$w")x," \
    "$(awk -v a="$p" -v b="$w" 'BEGIN {print (b <= 1.2 * a) ? "met" : "MISSED"}')"
done
