#!/usr/bin/env bash
# Reading a daily file to its last record, side by side with `wc -l` and
# `awk -F, 'END{print}'` on the same files: files of 1,000, 1,000,000 (about
# 44 MB) and 10,000,000 days (about 440 MB). Each is timed as a whole program
# (start, read, exit) in rounds that run ours and its peer in turn on a warm
# page cache: the smallest and the median time of each, and their ratios.
# Peak resident memory is taken from /usr/bin/time. Then one day of data
# entry on a file of twenty years (5,000 days), from "C" to the more-entries
# screen.
#
# usage: bench/daily_read_compare.sh [DAILY_READ_BENCH] [RUNS]
#   DAILY_READ_BENCH  the built bench program; without it the script builds
#                     one (Release) in build-bench/ beside the sources
#   RUNS              timed rounds of each reader (default 9)
# With QV_BASE_BENCH naming a daily_read_bench built from another tree, that
# one is timed beside ours too (the same read before a change).
#
# Exits 1 when a target is missed: 10,000,000 days within 1.5 times the time
# of wc -l, ahead of awk, and the same peak memory for every file size.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-}
runs=${2:-9}
. "$root/bench/lib.sh"
if [[ -z $bench ]]; then bench=$(bench_build "$root" daily_read_bench)/bin/daily_read_bench; fi
[[ -x $bench ]] || { echo "no bench program at $bench" >&2; exit 2; }
base=${QV_BASE_BENCH:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/quovant-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

status=0

printf '%-9s %10s %-5s %9s %9s %9s %9s %8s %8s\n' \
  records bytes peer ours_min ours_med peer_min peer_med min_x med_x
declare -A rss ratio_wc ratio_awk
for records in 1000 1000000 10000000; do
  file=$work/DM$records.ASC
  "$bench" generate "$file" "$records"
  bytes=$(stat -c %s "$file")

  # The same last day from both readers, or the comparison means nothing.
  ours_last=$("$bench" read "$file" | sed 's/.*last date //')
  awk_last=$(awk -F, 'END{print $1}' "$file")
  [[ $ours_last == "$awk_last" ]] || { echo "last day differs: $ours_last / $awk_last" >&2; exit 2; }

  ours_cmd=("$bench" read "$file")
  wc_cmd=(wc -l "$file")
  awk_cmd=(awk -F, 'END{print}' "$file")
  side_by_side ours_cmd wc_cmd
  ratio_wc[$records]=$min_ratio
  printf '%-9s %10s %-5s %9s %9s %9s %9s %8s %8s\n' "$records" "$bytes" wc "$ours_min" \
    "$ours_med" "$peer_min" "$peer_med" "$min_ratio" "$med_ratio"
  side_by_side ours_cmd awk_cmd
  ratio_awk[$records]=$min_ratio
  printf '%-9s %10s %-5s %9s %9s %9s %9s %8s %8s\n' "$records" "$bytes" awk "$ours_min" \
    "$ours_med" "$peer_min" "$peer_med" "$min_ratio" "$med_ratio"
  if [[ -n $base ]]; then
    base_cmd=("$base" read "$file")
    side_by_side ours_cmd base_cmd
    printf '%-9s %10s %-5s %9s %9s %9s %9s %8s %8s\n' "$records" "$bytes" base "$ours_min" \
      "$ours_med" "$peer_min" "$peer_med" "$min_ratio" "$med_ratio"
  fi
  rss[$records]=$(peak_kib "$bench" read "$file")
  echo "  peak KiB: ours ${rss[$records]}, wc $(peak_kib wc -l "$file")," \
    "awk $(peak_kib awk -F, 'END{print}' "$file")"
  [[ $records == 10000000 ]] || continue
  echo "  in-process: $("$bench" read "$file" "$runs")"
done

big=10000000
verdict "$(awk -v r="${ratio_wc[$big]}" 'BEGIN { print (r <= 1.5) ? 1 : 0 }')" \
  "10,000,000 days within 1.5 times wc -l (${ratio_wc[$big]} times)"
verdict "$(awk -v r="${ratio_awk[1000000]}" 'BEGIN { print (r < 1) ? 1 : 0 }')" \
  "1,000,000 days ahead of awk (${ratio_awk[1000000]} of its time)"
# The same memory: within the noise of one page table and allocator arena
# (and the second thread's stack and buffer for the long files).
growth=$((rss[$big] - rss[1000]))
verdict "$((growth <= 512 ? 1 : 0))" \
  "peak memory ${rss[1000]} KiB for 1,000 days, ${rss[$big]} KiB for 10,000,000"

echo
echo "one day of data entry on twenty years of days (5,000), typed ahead:"
entry=$("$bench" entry 5000 101)
echo "  $entry"
cpu=$(sed 's/.*median cpu \([0-9.]*\) ms.*/\1/' <<<"$entry")
verdict "$(awk -v c="$cpu" 'BEGIN { print (c < 5) ? 1 : 0 }')" \
  "data entry from C to the more-entries screen under 5 ms of the program's own time ($cpu ms)"
exit "$status"
