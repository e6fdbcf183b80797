#!/usr/bin/env bash
# Reading a daily file to its last record, side by side with `wc -l` and
# `awk -F, 'END{print}'` on the same files: a file of 1,000 days and one of
# 1,000,000 (about 44 MB). Each is timed as a whole program (start, read,
# exit), best of several runs on a warm page cache, and its peak resident
# memory is taken from /usr/bin/time. Then one day of data entry on a file
# of twenty years (5,000 days), from "C" to the more-entries screen.
#
# usage: bench/daily_read_compare.sh [DAILY_READ_BENCH] [RUNS]
#   DAILY_READ_BENCH  the built bench program; without it the script builds
#                     one (Release) in build-bench/ beside the sources
#   RUNS              timed runs of each reader (default 7)
#
# Exits 1 when a target is missed: within 4 times the time of wc -l, ahead
# of awk, and the same peak memory for both file sizes.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-}
runs=${2:-7}
. "$root/bench/lib.sh"
if [[ -z $bench ]]; then bench=$(bench_build "$root" daily_read_bench)/bin/daily_read_bench; fi
[[ -x $bench ]] || { echo "no bench program at $bench" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quovant-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

status=0

printf '%-9s %9s %9s %9s %9s %8s %8s %10s %10s %10s\n' \
  records bytes ours_ms wc_ms awk_ms ours/wc ours/awk ours_KiB wc_KiB awk_KiB
declare -A rss ratio_wc ratio_awk
for records in 1000 1000000; do
  file=$work/DM$records.ASC
  "$bench" generate "$file" "$records"
  bytes=$(stat -c %s "$file")

  # The same last day from both readers, or the comparison means nothing.
  ours_last=$("$bench" read "$file" | sed 's/.*last date //')
  awk_last=$(awk -F, 'END{print $1}' "$file")
  [[ $ours_last == "$awk_last" ]] || { echo "last day differs: $ours_last / $awk_last" >&2; exit 2; }

  ours=$(best_ms "$bench" read "$file")
  wc_ms=$(best_ms wc -l "$file")
  awk_ms=$(best_ms awk -F, 'END{print}' "$file")
  rss[$records]=$(peak_kib "$bench" read "$file")
  wc_kib=$(peak_kib wc -l "$file")
  awk_kib=$(peak_kib awk -F, 'END{print}' "$file")
  ratio_wc[$records]=$(ratio "$ours" "$wc_ms")
  ratio_awk[$records]=$(ratio "$ours" "$awk_ms")
  printf '%-9s %9s %9s %9s %9s %8s %8s %10s %10s %10s\n' "$records" "$bytes" "$ours" "$wc_ms" \
    "$awk_ms" "${ratio_wc[$records]}" "${ratio_awk[$records]}" "${rss[$records]}" "$wc_kib" "$awk_kib"
done
echo "in-process, 1,000,000 days: $("$bench" read "$work/DM1000000.ASC" "$runs")"

big=1000000
verdict "$(awk -v r="${ratio_wc[$big]}" 'BEGIN { print (r <= 4) ? 1 : 0 }')" \
  "1,000,000 days within 4 times wc -l (${ratio_wc[$big]} times)"
verdict "$(awk -v r="${ratio_awk[$big]}" 'BEGIN { print (r < 1) ? 1 : 0 }')" \
  "1,000,000 days ahead of awk (${ratio_awk[$big]} of its time)"
# The same memory: within the noise of one page table and allocator arena.
growth=$((rss[1000000] - rss[1000]))
verdict "$((growth <= 256 ? 1 : 0))" \
  "peak memory ${rss[1000]} KiB for 1,000 days, ${rss[1000000]} KiB for 1,000,000"

echo
echo "one day of data entry on twenty years of days (5,000), typed ahead:"
entry=$("$bench" entry 5000 101)
echo "  $entry"
cpu=$(sed 's/.*median cpu \([0-9.]*\) ms.*/\1/' <<<"$entry")
verdict "$(awk -v c="$cpu" 'BEGIN { print (c < 5) ? 1 : 0 }')" \
  "data entry from C to the more-entries screen under 5 ms of the program's own time ($cpu ms)"
exit "$status"
