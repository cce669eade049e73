#!/usr/bin/env bash
# The benchmark: builds the release tree, generates the boards, times lstchk
# headless and in a pseudo-terminal against the lower bound, counts its
# system calls, sweeps the number of directories, runs it beside another
# program busy in a huge download directory, and prints the tables and the
# targets. See bench/README.md.
#
#   bench/run.sh [ENTRIES ...]        default: 10000 100000 1000000
#                                     (and 10000000 with HUGE=1)
#
# Environment:
#   BUILD_DIR  an existing build tree to use (built, not configured, here);
#              default: the release preset (build/release)
#   BENCH_DIR  where the boards go (default /tmp/lstchk-bench)
#   ROUNDS     rounds of the sizes' cases, medians kept (default 7; the
#              lower bound, headless and pseudo-terminal runs take turns and
#              change places from round to round)
#   PIN        the cores every timed run is pinned to (taskset; default the
#              last two)
#   REPS       runs of the other cases, best kept (default 3)
#   NO_BUILD=1 take BUILD_DIR as it is, build nothing
#   DIRS       directory counts for the sweep of entries not found (default
#              "10 25 50"; empty: no sweep)
#   BUSY=0     without the busy directory case
#   MANY=0     without the many busy or future-dated directories (30 and 50
#              directories of 10,000 files)
#   HUGE=1     with the 10,000,000-entry board (50 x 20,000 files), and 50
#              directories of 100,000 files (5,000,000 names, about a minute
#              to generate): dated in the future, and one small directory
#              that keeps changing among 49 of them; memory per name
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
bench_dir=${BENCH_DIR:-/tmp/lstchk-bench}
reps=${REPS:-3}
rounds=${ROUNDS:-7}
pin=${PIN:-$(($(nproc) - 2)),$(($(nproc) - 1))}
dirs_sweep=${DIRS-10 25 50}
busy_case=${BUSY:-1}
many_case=${MANY:-1}
huge_case=${HUGE:-0}
sizes=("$@")
if [[ ${#sizes[@]} -eq 0 ]]; then
  sizes=(10000 100000 1000000)
  ((huge_case)) && sizes+=(10000000)
fi

if [[ -n ${NO_BUILD:-} ]]; then
  : "${BUILD_DIR:?NO_BUILD needs BUILD_DIR}"
elif [[ -n ${BUILD_DIR:-} ]]; then
  # The benchmark tools are built only when asked for.
  cmake -B "$BUILD_DIR" -DLSTCHK_BENCH=ON >/dev/null
  cmake --build "$BUILD_DIR" --target lstchk make_board lower_bound pty_run churn
else
  (cd "$root" && cmake --preset release -DLSTCHK_BENCH=ON && cmake --build --preset release)
  BUILD_DIR=$root/build/release
fi
lstchk=$BUILD_DIR/src/lstchk
tools=$BUILD_DIR/bench

if [[ ! -x /usr/bin/time ]]; then
  echo "installing /usr/bin/time (Debian package time)"
  apt-get install -y time >/dev/null
fi
if ! command -v strace >/dev/null; then
  echo "installing strace"
  apt-get install -y strace >/dev/null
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

# The median, the least and the greatest of the numbers given.
stats() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
  m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "%.4f %.4f %.4f\n", m, v[1], v[NR] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }

min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }
max() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 > a + 0) ? b : a }'; }

# Every timed run is pinned to the same cores, so that the programs
# compared meet the same caches and no migration.
pinned() { taskset -c "$pin" "$@"; }

# Each program runs in a session of its own, as the headless and terminal
# runs must: where the scheduler shares the cores among sessions
# (autogroups), a program left in the runner's session would share its
# slice with whatever else that session runs.
run_lower_bound() {
  (cd "$1" && pinned setsid -w /usr/bin/time -f %M -o "$scratch/lb.mem" \
    "$tools/lower_bound" LB-NEW.LST LB-TRASH.TXT </dev/null >"$scratch/lb.out")
}

# No controlling terminal (a new session), no input, output to a file.
run_headless() {
  (cd "$1" && pinned setsid -w /usr/bin/time -f %M -o "$scratch/hl.mem" \
    "$lstchk" </dev/null >"$scratch/hl.out" 2>"$scratch/hl.err")
}

run_pty() {
  pinned "$tools/pty_run" --cols 80 --rows 25 --timeout 900 "$1" \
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

# Another program changing directories (churn DIR MS [DIR ...]) from a
# moment before the next run until stop_churn.
start_churn() {
  "$tools/churn" "$@" >"$scratch/churn.out" &
  churn=$!
  sleep 0.2
}
stop_churn() {
  kill -TERM "$churn"
  wait "$churn" || true
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$bench_dir"

echo "== generating boards under $bench_dir"
# 50 directories of 2,000 files up to 100,000 entries, of 20,000 files
# (1,000,000 names) above.
files_for() { if (($1 > 100000)); then echo 20000; else echo 2000; fi; }
for n in "${sizes[@]}"; do
  "$tools/make_board" "$bench_dir/b$(label "$n")" "$n" --files "$(files_for "$n")"
done
# The same 100,000 names on the disk spread over D directories, and a
# listing whose entries all name no file: each entry tries all D.
sweep_board() { echo "$bench_dir/missing-d$1"; }
for d in $dirs_sweep; do
  "$tools/make_board" "$(sweep_board "$d")" 100000 --dirs "$d" --files $((100000 / d)) --found 0
done
busy_board=$bench_dir/b100k-busy
if ((busy_case)); then
  "$tools/make_board" "$busy_board" 100000 --big 150000
fi
many_board() { echo "$bench_dir/many-d$1"; }
if ((many_case)); then
  for d in 30 50; do
    "$tools/make_board" "$(many_board "$d")" 20000 --dirs "$d" --files 10000
  done
fi
huge_board=$bench_dir/huge
small_board=$bench_dir/huge-small
if ((huge_case)); then
  "$tools/make_board" "$huge_board" 100000 --dirs 50 --files 100000
  # 49 of the huge board's directories and a small one of its own, which
  # another program keeps changing.
  mkdir -p "$small_board/d50"
  for ((i = 0; i < 200; i++)); do : >"$small_board/d50/small$i.zip"; done
  { sed -n '1,50p' "$huge_board/LSTCHK.CNF"
    printf '%s\\\r\n' "${small_board^^}/D50"
    sed -n '52,$p' "$huge_board/LSTCHK.CNF"; } >"$small_board/LSTCHK.CNF"
  cp "$huge_board/files.lst" "$small_board/files.lst"
fi
sleep 3  # every directory settled: more than 2 s since its last change

# One round: the lower bound, headless and the pseudo-terminal, in an order
# that moves by one place each round, so that none is always first.
# Appends "lb hl pty" times to the round file, and checks every output.
run_round() {
  local board=$1 round=$2 k lb hl pty
  for ((k = 0; k < 3; k++)); do
    case $(((round + k) % 3)) in
      0) lb=$(elapsed run_lower_bound "$board")
         lbmem=$(max "$lbmem" "$(cat "$scratch/lb.mem")") ;;
      1) hl=$(elapsed run_headless "$board")
         hlmem=$(max "$hlmem" "$(cat "$scratch/hl.mem")")
         verdict=$(check_outputs "$board" headless) ;;
      2) run_pty "$board"
         grep -q 'status=0' "$scratch/pty.out" || { echo "pty run failed: $(cat "$scratch/pty.out")" >&2; exit 1; }
         pty=$(sed -n 's/.*wall_s=\([0-9.]*\).*/\1/p' "$scratch/pty.out")
         ptymem=$(max "$ptymem" "$(sed -n 's/.*maxrss_kb=\([0-9]*\).*/\1/p' "$scratch/pty.out")")
         bytes=$(max "$bytes" "$(sed -n 's/.*bytes=\([0-9]*\).*/\1/p' "$scratch/pty.out")") ;;
    esac
  done
  # The pty run overwrote the outputs last in some rounds: the lower
  # bound's are compared with the program's after every round.
  pv=$(check_outputs "$board" round)
  [[ $pv == "same bytes" ]] || verdict=$pv
  echo "$lb $hl $pty" >>"$scratch/rounds"
}

# System calls of one run, counted by the kernel's tracepoints (perf),
# which do not slow the run as strace does: "all newfstatat getdents64".
perf_events="raw_syscalls:sys_enter,syscalls:sys_enter_newfstatat,syscalls:sys_enter_getdents64"
have_perf=0
perf stat -x, -e "$perf_events" true >/dev/null 2>&1 && have_perf=1
count_calls() {
  local dir=$1
  shift
  (cd "$dir" && perf stat -x, -o "$scratch/perf.txt" -e "$perf_events" \
    "$@" </dev/null >/dev/null 2>&1)
  awk -F, '$3 ~ /sys_enter$/ { a = $1 } $3 ~ /newfstatat/ { f = $1 } $3 ~ /getdents64/ { g = $1 }
    END { print a + 0, f + 0, g + 0 }' "$scratch/perf.txt"
}

results=$scratch/results
: >"$results"
for n in "${sizes[@]}"; do
  board=$bench_dir/b$(label "$n")
  cat "$board/files.lst" >/dev/null  # into the page cache
  lbmem="" hlmem="" ptymem="" bytes="" verdict=""
  : >"$scratch/rounds"
  for ((i = 0; i < rounds; i++)); do run_round "$board" "$i"; done
  read -r lb lblo lbhi < <(stats $(awk '{ print $1 }' "$scratch/rounds"))
  read -r hl hllo hlhi < <(stats $(awk '{ print $2 }' "$scratch/rounds"))
  read -r pty ptylo ptyhi < <(stats $(awk '{ print $3 }' "$scratch/rounds"))
  # The ratios of each round, taken where the machine was the same for both.
  read -r r1 r1lo r1hi < <(stats $(awk '{ print $2 / $1 }' "$scratch/rounds"))
  read -r r2 r2lo r2hi < <(stats $(awk '{ print $3 / $2 }' "$scratch/rounds"))
  calls="- - -" lbcalls="- - -"
  if ((have_perf)); then
    calls=$(count_calls "$board" setsid -w "$lstchk")
    lbcalls=$(count_calls "$board" setsid -w "$tools/lower_bound" LB-NEW.LST LB-TRASH.TXT)
  fi
  echo "$n $(lines "$board/files.lst") $lb $hl $pty $lbmem $hlmem $ptymem $bytes ${verdict// /_} $r1 $r1lo $r1hi $r2 $r2lo $r2hi $lblo $lbhi $hllo $hlhi $calls $lbcalls" >>"$results"
  echo "   $(label "$n"): lower bound ${lb}s, headless ${hl}s (x$r1, $r1lo to $r1hi), pty ${pty}s (x$r2), $bytes bytes to the terminal"
done

targets=$scratch/targets
: >"$targets"
target() { echo "$@" >>"$targets"; }

echo
echo "machine: $(nproc) cores, $(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -1); load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "runs pinned to cores $pin; medians of $rounds alternating rounds, the spread as the least and greatest round"
echo
awk -v targets="$targets" '
  BEGIN {
    print "| entries | listing lines | lower bound s | headless s | headless / lower bound | spread | pty s | pty / headless | spread | bytes to terminal | peak RSS lower bound MB | peak RSS headless MB | peak RSS pty MB | system calls per entry (perf) | lower bound system calls per entry | outputs |"
    print "|---:|---:|---:|---:|---:|---|---:|---:|---|---:|---:|---:|---:|---:|---:|---|"
  }
  {
    n = $1; outputs = $10; gsub("_", " ", outputs)
    cpe = $21 == "-" ? "-" : sprintf("%.3f", $21 / n); lcpe = $24 == "-" ? "-" : sprintf("%.3f", $24 / n)
    printf "| %d | %d | %.3f | %.3f | %.3f | %.2f-%.2f | %.3f | %.3f | %.2f-%.2f | %d | %.1f | %.1f | %.1f | %s | %s | %s |\n",
      n, $2, $3, $4, $11, $12, $13, $5, $14, $15, $16, $9, $6 / 1024, $7 / 1024, $8 / 1024, cpe, lcpe, outputs
    us[n] = 1e6 * $4 / n; lbus[n] = 1e6 * $3 / n; ns[NR] = n; hlr[n] = $11; ptr[n] = $14; by[n] = $9
    mem[n] = $7 > $8 ? $7 : $8; calls[n] = $21; stats[n] = $22; dents[n] = $23
  }
  END {
    print ""
    printf "microseconds per entry, headless (lower bound):"
    for (i = 1; i <= NR; i++) printf " %s: %.2f (%.2f)", ns[i], us[ns[i]], lbus[ns[i]]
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
      print ""
    }
    for (i = 1; i <= NR; i++) {
      n = ns[i]
      if (n < 100000) continue
      printf "  headless %d <= 1.10 x lower bound:  %.3f  %s\n", n, hlr[n], hlr[n] <= 1.10 ? "met" : "MISSED" >> targets
      printf "  pty %d <= 1.05 x headless:          %.3f  %s\n", n, ptr[n], ptr[n] <= 1.05 ? "met" : "MISSED" >> targets
    }
    if (100000 in by)  printf "  pty 100k <= 1 MB to the terminal:          %d bytes  %s\n", by[100000], by[100000] <= 1048576 ? "met" : "MISSED" >> targets
    if (100000 in calls && calls[100000] != "-") {
      c = calls[100000] / 100000
      printf "  system calls 100k <= 0.72 per entry (perf): %.3f  %s\n", c, c <= 0.72 ? "met" : "MISSED" >> targets
      printf "system calls, headless, 100k entries (perf): %d in all, %.3f per entry: newfstatat %d, getdents64 %d\n", calls[100000], c, stats[100000], dents[100000]
    }
    for (i = 1; i <= NR; i++) {
      n = ns[i]
      if (n >= 1000000)
        printf "  peak memory %d entries, 1,000,000 files <= 64 MB: %.1f MB  %s\n", n, mem[n] / 1024, mem[n] <= 65536 ? "met" : "MISSED" >> targets
    }
    if (NR >= 3) {
      lo = marg[2]; hi = marg[2]
      for (i = 3; i <= NR; i++) { if (marg[i] < lo) lo = marg[i]; if (marg[i] > hi) hi = marg[i] }
      printf "  linear in N (spread of the cost per further entry): %.2f  %s\n", hi / lo, hi / lo <= 1.3 ? "met" : "MISSED" >> targets
    }
  }' "$results"

# The same count by strace, a second figure: strace slows the run, so the
# directory checks (one stat per directory every 50 ms) fire more often
# than in a run of its own.
if [[ " ${sizes[*]} " == *" 100000 "* ]]; then
  board=$bench_dir/b100k
  (cd "$board" && setsid -w strace -f -c -o "$scratch/strace.txt" "$lstchk" </dev/null >/dev/null 2>&1)
  calls=$(awk '$NF == "total" { print $4 }' "$scratch/strace.txt")
  echo
  echo "system calls, headless, 100k entries, by strace (slowed, so more directory checks): $calls in all, $(awk -v c="$calls" 'BEGIN { printf "%.3f", c / 100000 }') per entry; the most frequent:"
  awk 'NR > 2 && $1 !~ /^-/ && $NF != "total" { printf "  %s %s", $NF, $4; if (++k == 6) exit } END { print "" }' "$scratch/strace.txt"
fi

if [[ -n $dirs_sweep ]]; then
  # The 100,000 names of the disk over 10, 25 and 50 directories, and 100,000
  # entries that name none of them: every entry tries every directory, and
  # the time should not follow their number.
  # The boards take turns, so that a moment of load elsewhere on the
  # machine falls on all of them alike; the runs are short, so at least 10
  # of each.
  declare -A sweep_lb sweep_hl
  for d in $dirs_sweep; do cat "$(sweep_board "$d")/files.lst" >/dev/null; done
  for ((i = 0; i < (reps > 10 ? reps : 10); i++)); do
    for d in $dirs_sweep; do
      board=$(sweep_board "$d")
      sweep_lb[$d]=$(min "${sweep_lb[$d]:-}" "$(elapsed run_lower_bound "$board")")
      sweep_hl[$d]=$(min "${sweep_hl[$d]:-}" "$(elapsed run_headless "$board")")
      check_outputs "$board" headless >/dev/null
    done
  done
  echo
  echo "| directories | files per directory | lower bound s | headless s | headless / lower bound | headless microseconds per entry |"
  echo "|---:|---:|---:|---:|---:|---:|"
  flat_lo="" flat_hi=""
  for d in $dirs_sweep; do
    lb=${sweep_lb[$d]} hl=${sweep_hl[$d]}
    flat_lo=$(min "$flat_lo" "$hl")
    flat_hi=$(max "$flat_hi" "$hl")
    awk -v d="$d" -v lb="$lb" -v hl="$hl" 'BEGIN {
      printf "| %d | %d | %.3f | %.3f | %.2f | %.2f |\n", d, 100000 / d, lb, hl, hl / lb, 1e6 * hl / 100000 }'
  done
  target "$(awk -v lo="$flat_lo" -v hi="$flat_hi" 'BEGIN { printf "  not found, slowest <= 1.1 x fastest over %s directories: %.2f  %s", "'"${dirs_sweep// /, }"'", hi / lo, hi / lo <= 1.1 ? "met" : "MISSED" }')"
fi

if ((busy_case)); then
  # 150,000 files in d01, first quiet, then with another program creating
  # or deleting a file there every 10 ms.
  cat "$busy_board/files.lst" >/dev/null
  run_lower_bound "$busy_board"  # the outputs to compare with: the other program's file is not listed
  quiet="" busy="" changes=0
  for ((i = 0; i < reps; i++)); do  # quiet and busy take turns
    quiet=$(min "$quiet" "$(elapsed run_headless "$busy_board")")
    check_outputs "$busy_board" quiet >/dev/null
    start_churn "$busy_board/d01" 10
    busy=$(min "$busy" "$(elapsed run_headless "$busy_board")")
    stop_churn
    check_outputs "$busy_board" busy >/dev/null
    changes=$((changes + $(sed -n 's/changes=//p' "$scratch/churn.out")))
    sleep 3  # settled again for the next quiet run
  done
  listed=$(lines "$busy_board/files.lst")
  echo
  echo "| busy directory (150,000 files) | headless s | listing lines/s |"
  echo "|---|---:|---:|"
  awk -v q="$quiet" -v b="$busy" -v l="$listed" 'BEGIN {
    printf "| quiet | %.3f | %.0f |\n| changed every 10 ms | %.3f | %.0f |\n", q, l / q, b, l / b }'
  echo "($changes changes made by the other program over $reps busy runs)"
  target "$(awk -v q="$quiet" -v b="$busy" 'BEGIN { printf "  busy directory >= 0.5 x the quiet speed:   %.2f  %s", q / b, (q / b >= 0.5) ? "met" : "MISSED" }')"
fi

# Sets the times of the directories: "settled" an hour back, or a date.
date_dirs() {
  local when=$1
  shift
  touch -d "$when" "$@"
}

if ((many_case)); then
  # 30 and 50 directories of 10,000 files: settled, dated in 2030 (a clock
  # set back, a file server running ahead), and each changed every 0.5 s by
  # another program. All reads again together may take a tenth of the run:
  # the limit is 1.2 x the settled run plus that tenth.
  echo
  echo "| directories of 10,000 files | settled s | dated 2030 s | changed every 0.5 s s | limit s |"
  echo "|---:|---:|---:|---:|---:|"
  for d in 30 50; do
    board=$(many_board "$d")
    mapfile -t many_dirs < <(printf '%s\n' "$board"/d[0-9][0-9])
    cat "$board/files.lst" >/dev/null
    run_lower_bound "$board"
    quiet="" future="" changing=""
    for ((i = 0; i < reps; i++)); do
      date_dirs "1 hour ago" "${many_dirs[@]}"
      quiet=$(min "$quiet" "$(elapsed run_headless "$board")")
      check_outputs "$board" settled >/dev/null
      date_dirs 2030-01-01 "${many_dirs[@]}"
      future=$(min "$future" "$(elapsed run_headless "$board")")
      check_outputs "$board" future >/dev/null
      date_dirs "1 hour ago" "${many_dirs[@]}"
      start_churn "${many_dirs[0]}" 500 "${many_dirs[@]:1}"
      changing=$(min "$changing" "$(elapsed run_headless "$board")")
      stop_churn
      check_outputs "$board" changing >/dev/null
    done
    date_dirs "1 hour ago" "${many_dirs[@]}"
    awk -v d="$d" -v q="$quiet" -v f="$future" -v c="$changing" 'BEGIN {
      printf "| %d | %.3f | %.3f | %.3f | %.3f |\n", d, q, f, c, 1.2 * q / 0.9 }'
    target "$(awk -v d="$d" -v q="$quiet" -v f="$future" -v c="$changing" 'BEGIN {
      w = f > c ? f : c
      printf "  %d busy or future-dated directories <= 1.2 x settled + a tenth: %.2f x settled  %s", d, w / q, w <= 1.2 * q / 0.9 ? "met" : "MISSED" }')"
  done
fi

if ((huge_case)); then
  # 50 directories of 100,000 files, settled and dated in 2030; then 49 of
  # them with a small directory that another program changes every 10 ms.
  mapfile -t huge_dirs < <(printf '%s\n' "$huge_board"/d[0-9][0-9])
  cat "$huge_board/files.lst" >/dev/null
  run_lower_bound "$huge_board"
  quiet="" future="" hugemem=0
  for ((i = 0; i < reps; i++)); do
    date_dirs "1 hour ago" "${huge_dirs[@]}"
    quiet=$(min "$quiet" "$(elapsed run_headless "$huge_board")")
    hugemem=$(max "$hugemem" "$(cat "$scratch/hl.mem")")
    check_outputs "$huge_board" settled >/dev/null
    date_dirs 2030-01-01 "${huge_dirs[@]}"
    future=$(min "$future" "$(elapsed run_headless "$huge_board")")
    check_outputs "$huge_board" future >/dev/null
  done
  date_dirs "1 hour ago" "${huge_dirs[@]}"
  small_dir=$small_board/d50
  date_dirs "1 hour ago" "$small_dir"
  sleep 3
  run_headless "$small_board"
  cp "$small_board/NEWFILES.LST" "$scratch/small-new"
  squiet="" sbusy=""
  for ((i = 0; i < reps; i++)); do
    date_dirs "1 hour ago" "$small_dir"
    squiet=$(min "$squiet" "$(elapsed run_headless "$small_board")")
    start_churn "$small_dir" 10
    sbusy=$(min "$sbusy" "$(elapsed run_headless "$small_board")")
    stop_churn
    cmp -s "$small_board/NEWFILES.LST" "$scratch/small-new" || { echo "MISMATCH (small busy)" >&2; exit 1; }
  done
  echo
  echo "| 50 directories of 100,000 files | headless s |"
  echo "|---|---:|"
  printf '| settled | %s |\n| dated 2030 | %s |\n' "$quiet" "$future"
  printf '| 49 of them and a small one, settled | %s |\n| the small one changed every 10 ms | %s |\n' "$squiet" "$sbusy"
  awk -v m="$hugemem" 'BEGIN { printf "peak memory with 5,000,000 names: %.1f MB, %.1f bytes a name\n", m / 1024, m * 1024 / 5000000 }'
  target "$(awk -v q="$quiet" -v f="$future" 'BEGIN { printf "  50 x 100,000 dated 2030 <= 1.2 x settled + a tenth: %.2f  %s", f / q, f <= 1.2 * q / 0.9 ? "met" : "MISSED" }')"
  target "$(awk -v q="$squiet" -v b="$sbusy" 'BEGIN { printf "  a small directory changing among 49 x 100,000 <= 1.2 x settled: %.2f  %s", b / q, b <= 1.2 * q ? "met" : "MISSED" }')"
fi

echo
echo "targets:"
cat "$targets"
