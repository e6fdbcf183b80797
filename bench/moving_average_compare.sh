#!/usr/bin/env bash
# A 20-day simple and linear moving average of the settles of a daily file,
# side by side with awk computing the same averages over the same file: a
# file of 1,000 days and one of 1,000,000 (about 44 MB). Ours is the whole
# screen flow (MA menu, kind menu, questions, the series read and scaled,
# the results) in a program of its own; each is timed as a whole program,
# ours and awk in turn for several rounds on a warm page cache (the smallest
# and the median time, and their ratios), and its peak resident memory is
# taken from /usr/bin/time. Both must show the same average.
#
# usage: bench/moving_average_compare.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  a build with -DQV_BENCH=ON holding bin/moving_average_bench and
#              bin/daily_read_bench (which writes the files); without it the
#              script builds them (Release) in build-bench/ beside the sources
#   RUNS       timed rounds (default 9)
#
# Exits 1 when a target is missed: 1,000,000 days within 0.2 of awk's time
# (smallest against smallest), and the same peak memory for both file sizes
# (the series keeps only the newest N settles).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-}
runs=${2:-9}
. "$root/bench/lib.sh"
if [[ -z $build ]]; then build=$(bench_build "$root" moving_average_bench daily_read_bench); fi
bench=$build/bin/moving_average_bench
generate=$build/bin/daily_read_bench
[[ -x $bench && -x $generate ]] || { echo "no bench programs in $build/bin" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quovant-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0

days=20
# The same averages in awk: each settle above 2 is taken as points (x 0.01),
# the newest N kept in a ring; simple = sum / N, linear weights 1 (oldest)
# to N (newest).
simple_awk='{ s = $5 + 0; if (s > 2) s *= 0.01; p[c++ % n] = s }
  END { if (c < n) exit 1; for (k = 0; k < n; k++) S += p[(c - n + k) % n]; printf "%.4f\n", S / n }'
linear_awk='{ s = $5 + 0; if (s > 2) s *= 0.01; p[c++ % n] = s }
  END { if (c < n) exit 1
        for (k = 1; k <= n; k++) { WS += p[(c - n + k - 1) % n] * k; W += k }
        printf "%.4f\n", WS / W }'

printf '%-9s %-7s %9s %9s %9s %9s %9s %8s %8s %10s %10s\n' \
  records kind average ours_min ours_med awk_min awk_med min_x med_x ours_KiB awk_KiB
declare -A rss ratio_awk
for records in 1000 1000000; do
  file=$work/DM$records.ASC
  "$generate" generate "$file" "$records"
  for kind in 1 2; do
    name=$([[ $kind == 1 ]] && echo simple || echo linear)
    program=$([[ $kind == 1 ]] && echo "$simple_awk" || echo "$linear_awk")
    ours_avg=$("$bench" "$file" "$kind" "$days" | cut -d' ' -f1)
    awk_avg=$(awk -F, -v n="$days" "$program" "$file")
    [[ $ours_avg == "$awk_avg" ]] || { echo "$name averages differ: $ours_avg / $awk_avg" >&2; exit 2; }
    ours_cmd=("$bench" "$file" "$kind" "$days")
    awk_cmd=(awk -F, -v n="$days" "$program" "$file")
    side_by_side ours_cmd awk_cmd
    rss[$records.$kind]=$(peak_kib "$bench" "$file" "$kind" "$days")
    awk_kib=$(peak_kib awk -F, -v n="$days" "$program" "$file")
    ratio_awk[$records.$kind]=$min_ratio
    printf '%-9s %-7s %9s %9s %9s %9s %9s %8s %8s %10s %10s\n' "$records" "$name" "$ours_avg" \
      "$ours_min" "$ours_med" "$peer_min" "$peer_med" "$min_ratio" "$med_ratio" \
      "${rss[$records.$kind]}" "$awk_kib"
  done
done
echo "in-process, 1,000,000 days: simple $("$bench" "$work/DM1000000.ASC" 1 "$days")"
echo "                            linear $("$bench" "$work/DM1000000.ASC" 2 "$days")"

for kind in 1 2; do
  verdict "$(awk -v r="${ratio_awk[1000000.$kind]}" 'BEGIN { print (r <= 0.2) ? 1 : 0 }')" \
    "kind $kind over 1,000,000 days within 0.2 of awk's time (${ratio_awk[1000000.$kind]})"
  # The same memory: within the noise of one page table and allocator arena.
  growth=$((rss[1000000.$kind] - rss[1000.$kind]))
  verdict "$((growth <= 256 ? 1 : 0))" \
    "kind $kind peak memory ${rss[1000.$kind]} KiB for 1,000 days, ${rss[1000000.$kind]} KiB for 1,000,000"
done
exit "$status"
