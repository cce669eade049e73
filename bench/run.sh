#!/usr/bin/env bash
# The benchmark: builds the release tree, generates the boards, times lstchk
# headless and in a pseudo-terminal against the lower bound, and prints the
# table. See bench/README.md.
#
#   bench/run.sh [ENTRIES ...]        default: 10000 100000 1000000
#
# Environment:
#   BUILD_DIR  an existing build tree to use (built, not configured, here);
#              default: the release preset (build/release)
#   BENCH_DIR  where the boards go (default /tmp/lstchk-bench)
#   REPS       runs per case up to 100,000 entries, best kept (default 3);
#              larger cases run once
#   NO_BUILD=1 take BUILD_DIR as it is, build nothing
#   DIRS       directory counts for the 100,000-entry sweep over the number
#              of directories tried (default "10 25 50"; empty: no sweep)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(10000 100000 1000000)
bench_dir=${BENCH_DIR:-/tmp/lstchk-bench}
reps=${REPS:-3}
dirs_sweep=${DIRS-10 25 50}

if [[ -n ${NO_BUILD:-} ]]; then
  : "${BUILD_DIR:?NO_BUILD needs BUILD_DIR}"
elif [[ -n ${BUILD_DIR:-} ]]; then
  cmake --build "$BUILD_DIR" --target lstchk make_board lower_bound pty_run
else
  (cd "$root" && cmake --preset release && cmake --build --preset release)
  BUILD_DIR=$root/build/release
fi
lstchk=$BUILD_DIR/src/lstchk
tools=$BUILD_DIR/bench

if [[ ! -x /usr/bin/time ]]; then
  echo "installing /usr/bin/time (Debian package time)"
  apt-get install -y time >/dev/null
fi

label() {  # 10000 -> 10k
  local n=$1
  if ((n % 1000000 == 0)); then echo "$((n / 1000000))M"
  elif ((n % 1000 == 0)); then echo "$((n / 1000))k"
  else echo "$n"; fi
}

lines() { wc -l <"$1" | tr -d ' '; }

# The wall time of a command in seconds, by the shell's microsecond clock.
elapsed() {
  local t0=$EPOCHREALTIME
  "$@"
  local t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }'
}

min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }
max() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 > a + 0) ? b : a }'; }

run_lower_bound() {
  (cd "$1" && /usr/bin/time -f %M -o "$scratch/lb.mem" \
    "$tools/lower_bound" LB-NEW.LST LB-TRASH.TXT >"$scratch/lb.out")
}

# No controlling terminal (a new session), no input, output to a file.
run_headless() {
  (cd "$1" && setsid -w /usr/bin/time -f %M -o "$scratch/hl.mem" \
    "$lstchk" </dev/null >"$scratch/hl.out" 2>"$scratch/hl.err")
}

run_pty() {
  "$tools/pty_run" --cols 80 --rows 25 --timeout 900 "$1" \
    env LC_ALL=C.UTF-8 TERM=xterm-256color "$lstchk" >"$scratch/pty.out"
}

# Compares the program's two outputs with the lower bound's; prints the
# verdict and fails the whole run on a mismatch of line counts.
check_outputs() {
  local board=$1 how=$2
  local n1 t1 n2 t2
  n1=$(lines "$board/LB-NEW.LST"); t1=$(lines "$board/LB-TRASH.TXT")
  n2=$(lines "$board/NEWFILES.LST"); t2=$(lines "$board/NOTFOUND.TXT")
  if [[ $n1 != "$n2" || $t1 != "$t2" ]]; then
    echo "MISMATCH ($how): lower bound $n1 + $t1 lines, lstchk $n2 + $t2 lines" >&2
    return 1
  fi
  if cmp -s "$board/LB-NEW.LST" "$board/NEWFILES.LST" &&
     cmp -s "$board/LB-TRASH.TXT" "$board/NOTFOUND.TXT"; then
    echo "same bytes"
  else
    echo "same line counts"
  fi
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$bench_dir"

echo "== generating boards under $bench_dir"
for n in "${sizes[@]}"; do
  "$tools/make_board" "$bench_dir/b$(label "$n")" "$n"
done
sweep_board() { if (($1 == 50)); then echo "$bench_dir/b100k"; else echo "$bench_dir/b100k-d$1"; fi; }
for d in $dirs_sweep; do
  "$tools/make_board" "$(sweep_board "$d")" 100000 --dirs "$d"
done
sleep 3  # every directory settled: more than 2 s since its last change

results=$scratch/results
: >"$results"
for n in "${sizes[@]}"; do
  board=$bench_dir/b$(label "$n")
  cat "$board/files.lst" >/dev/null  # into the page cache
  r=$reps
  ((n <= 100000)) || r=1
  lb="" hl="" pty="" lbmem="" hlmem="" ptymem="" bytes="" verdict=""
  for ((i = 0; i < r; i++)); do
    lb=$(min "$lb" "$(elapsed run_lower_bound "$board")")
    lbmem=$(max "$lbmem" "$(cat "$scratch/lb.mem")")
    hl=$(min "$hl" "$(elapsed run_headless "$board")")
    hlmem=$(max "$hlmem" "$(cat "$scratch/hl.mem")")
    verdict=$(check_outputs "$board" headless)
    run_pty "$board"
    grep -q 'status=0' "$scratch/pty.out" || { echo "pty run failed: $(cat "$scratch/pty.out")" >&2; exit 1; }
    pty=$(min "$pty" "$(sed -n 's/.*wall_s=\([0-9.]*\).*/\1/p' "$scratch/pty.out")")
    ptymem=$(max "$ptymem" "$(sed -n 's/.*maxrss_kb=\([0-9]*\).*/\1/p' "$scratch/pty.out")")
    bytes=$(max "$bytes" "$(sed -n 's/.*bytes=\([0-9]*\).*/\1/p' "$scratch/pty.out")")
    pv=$(check_outputs "$board" pty)
    [[ $pv == "same bytes" ]] || verdict=$pv
  done
  echo "$n $(lines "$board/files.lst") $lb $hl $pty $lbmem $hlmem $ptymem $bytes ${verdict// /_}" >>"$results"
  echo "   $(label "$n"): lower bound ${lb}s, headless ${hl}s, pty ${pty}s, $bytes bytes to the terminal"
done

echo
echo "machine: $(nproc) cores, $(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -1)"
echo "runs per case: best of $reps up to 100k entries, 1 above"
echo
awk '
  BEGIN {
    print "| entries | listing lines | lower bound s | headless s | headless entries/s | headless / lower bound | pty s | pty entries/s | pty / headless | bytes to terminal | peak RSS lower bound MB | peak RSS headless MB | peak RSS pty MB | outputs |"
    print "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|"
  }
  {
    n = $1; outputs = $10; gsub("_", " ", outputs)
    printf "| %d | %d | %.3f | %.3f | %.0f | %.2f | %.3f | %.0f | %.2f | %d | %.1f | %.1f | %.1f | %s |\n",
      n, $2, $3, $4, n / $4, $4 / $3, $5, n / $5, $5 / $4, $9, $6 / 1024, $7 / 1024, $8 / 1024, outputs
    us[n] = 1e6 * $4 / n; ns[NR] = n; hlr[n] = $4 / $3; ptr[n] = $5 / $4; by[n] = $9; mem[n] = $7 > $8 ? $7 : $8
  }
  END {
    print ""
    printf "headless microseconds per entry:"
    for (i = 1; i <= NR; i++) printf " %s: %.2f", ns[i], us[ns[i]]
    print ""
    # The fixed cost (start, directory reads) hides in the per-entry time of a
    # small listing; the cost of each further entry between two sizes shows
    # whether time grows linearly.
    if (NR >= 2) {
      printf "headless microseconds per further entry:"
      for (i = 2; i <= NR; i++) {
        a = ns[i - 1]; b = ns[i]
        marg[i] = (us[b] * b - us[a] * a) / (b - a)
        printf " %s-%s: %.2f", a, b, marg[i]
      }
      printf "; fixed cost about %.3f s\n", (us[ns[1]] - marg[2]) * ns[1] / 1e6
    }
    print ""
    print "targets:"
    if (100000 in hlr) printf "  headless 100k <= 1.5 x lower bound:  %.2f  %s\n", hlr[100000], hlr[100000] <= 1.5 ? "met" : "MISSED"
    if (100000 in ptr) printf "  pty 100k <= 1.2 x headless:          %.2f  %s\n", ptr[100000], ptr[100000] <= 1.2 ? "met" : "MISSED"
    if (100000 in by)  printf "  pty 100k <= 1 MB to the terminal:    %d bytes  %s\n", by[100000], by[100000] <= 1048576 ? "met" : "MISSED"
    if (1000000 in mem) printf "  peak memory 1M <= 64 MB:             %.1f MB  %s\n", mem[1000000] / 1024, mem[1000000] <= 65536 ? "met" : "MISSED"
    if (NR >= 3) {
      lo = marg[2]; hi = marg[2]
      for (i = 3; i <= NR; i++) { if (marg[i] < lo) lo = marg[i]; if (marg[i] > hi) hi = marg[i] }
      printf "  linear in N (spread of the cost per further entry): %.2f  %s\n", hi / lo, hi / lo <= 1.3 ? "met" : "MISSED"
    }
  }' "$results"

[[ -n $dirs_sweep ]] || exit 0
# The same listing size over boards of fewer directories: the time of a run
# should grow with the directories tried, by no more than the lookups cost.
echo
echo "| directories | directories tried per entry | lower bound s | headless s | headless / lower bound | headless microseconds per entry |"
echo "|---:|---:|---:|---:|---:|---:|"
for d in $dirs_sweep; do
  board=$(sweep_board "$d")
  cat "$board/files.lst" >/dev/null
  lb="" hl=""
  for ((i = 0; i < reps; i++)); do
    lb=$(min "$lb" "$(elapsed run_lower_bound "$board")")
    hl=$(min "$hl" "$(elapsed run_headless "$board")")
    check_outputs "$board" headless >/dev/null
  done
  # 70 % found after (d + 1) / 2 directories on average, 30 % try all d.
  awk -v d="$d" -v lb="$lb" -v hl="$hl" 'BEGIN {
    printf "| %d | %.1f | %.3f | %.3f | %.2f | %.2f |\n", d, 0.7 * (d + 1) / 2 + 0.3 * d, lb, hl, hl / lb, 1e6 * hl / 100000 }'
done
