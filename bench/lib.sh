# Shared by the comparison scripts of bench/ (sourced, not run): the bench
# build, the best time of several runs, peak memory and ratios. The caller
# sets `runs` (timed runs) and `work` (a scratch folder).

# bench_build ROOT TARGET...: builds the targets in a Release build with the
# benchmarks, ROOT/build-bench, and prints that folder.
bench_build() {
  local root=$1
  shift
  local build=$root/build-bench
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQV_BENCH=ON >/dev/null
  cmake --build "$build" -j4 --target "$@" >/dev/null
  echo "$build"
}

# best_ms COMMAND...: the best wall time in milliseconds of `runs` runs, after
# one run to warm the page cache; the function named by `before_each` (if
# any) runs before every run. A run that fails fails the timing: its time
# would be that of a failure, not of the work.
best_ms() {
  local best=
  for ((i = 0; i <= runs; i++)); do
    [[ -z ${before_each:-} ]] || "$before_each"
    local start=$EPOCHREALTIME
    "$@" >/dev/null || { echo "failed: $*" >&2; return 1; }
    local end=$EPOCHREALTIME
    ((i > 0)) || continue
    local ms
    ms=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", (e - s) * 1000 }')
    if [[ -z $best ]] || awk -v a="$ms" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$ms; fi
  done
  echo "$best"
}

# time_ms COMMAND...: the wall time in milliseconds of one run (the function
# named by `before_each`, if any, runs first, untimed); a failing run fails.
time_ms() {
  [[ -z ${before_each:-} ]] || "$before_each"
  local start=$EPOCHREALTIME
  "$@" >/dev/null || { echo "failed: $*" >&2; return 1; }
  local end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", (e - s) * 1000 }'
}

# min_median MS...: the smallest and the median of the times given.
min_median() {
  printf '%s\n' "$@" | sort -g |
    awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                              printf "%.2f %.2f\n", v[1], m }'
}

# side_by_side OURS PEER: the commands held in the arrays named OURS and
# PEER timed in turn, one round to warm the page cache and then `runs`
# rounds, so that both meet the same state of the machine. Sets the caller's
# ours_min, ours_med, peer_min, peer_med (milliseconds) and min_ratio,
# med_ratio (ours over the peer's).
side_by_side() {
  local -n side_ours=$1 side_peer=$2
  local a=() b=() ms
  for ((round = 0; round <= runs; round++)); do
    ms=$(time_ms "${side_ours[@]}")
    ((round == 0)) || a+=("$ms")
    ms=$(time_ms "${side_peer[@]}")
    ((round == 0)) || b+=("$ms")
  done
  read -r ours_min ours_med < <(min_median "${a[@]}")
  read -r peer_min peer_med < <(min_median "${b[@]}")
  min_ratio=$(ratio "$ours_min" "$peer_min")
  med_ratio=$(ratio "$ours_med" "$peer_med")
}

# Peak resident memory in KiB of one run.
peak_kib() {
  /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null
  tail -1 "$work/rss"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# verdict 1|0 TEXT: one line saying whether a measured goal was met; a missed
# one sets the caller's `status` to 1.
verdict() {
  if [[ $1 == 1 ]]; then echo "  met:    $2"; else echo "  MISSED: $2"; status=1; fi
}
