#!/usr/bin/env bash
# qvdata levels by method and period on long daily files, side by side with
# plain tools reading the same file:
#   the day's sheet (qvdata levels CURRENCY) and the levels of every method for
#   the next day, week and month, which read the file from its end, beside
#   `tail -n 1` of the file, at 10^3, 10^6 and 10^7 records;
#   the weekly classic statistics of the whole file (--stats), which read it
#   from its start, beside an awk script that puts the same weeks together and
#   counts the same reached and settled-beyond R1 and S1, at 10^6 records;
#   and the peak memory of both readings at 10^3 and 10^6 records.
#
# usage: bench/levels_compare.sh [QVDATA] [RUNS]
#   QVDATA  the built program; without it the script builds one (Release,
#           -DQV_BENCH=ON) in build-bench/ beside the sources
#   RUNS    timed rounds of each (default 5)
#
# Exits 1 when a target is missed: each period's levels within 3 times
# tail's time, the statistics within half of awk's, and the same peak memory
# (within 10 %) for the small and the large file.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
qvdata=${1:-}
runs=${2:-5}
. "$root/bench/lib.sh"
if [[ -z $qvdata ]]; then qvdata=$(bench_build "$root" qvdata)/bin/qvdata; fi
[[ -x $qvdata ]] || { echo "no qvdata at $qvdata" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quovant-levels-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0

# N records on the weekdays of 1970 to 2069, over and over.
make_daily() {
  awk -v n="$1" 'BEGIN {
    split("31 28 31 30 31 30 31 31 30 31 30 31", dim, " ")
    y = 1970; m = 1; d = 1; w = 3   # 1970-01-01 was a Thursday (0 a Monday)
    for (i = 0; i < n; ) {
      if (w < 5) {
        p = .6 + (i % 1000) / 10000
        printf "%d,%s,%s,%s,%s,%d,%d\r\n", (y % 100) * 10000 + m * 100 + d, p, p + .0031, p - .0042, p + .0007, 20000 + i % 977, 60000 + i % 4513
        i++
      }
      w = (w + 1) % 7
      leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0
      if (++d > dim[m] + (m == 2 && leap)) { d = 1; if (++m > 12) { m = 1; if (++y > 2069) { y = 1970; w = 3 } } }
    }
  }' >"$2"
}

# The weeks (Monday to Friday, a weekend day with the next Monday) of a
# daily file, each week's classic R1 and S1 made from the week before, and
# how many weeks reached and settled beyond them.
stats_awk='
function days(v,   y, m, d, era, yoe, doy) {
  y = int(v / 10000); m = int(v / 100) % 100; d = v % 100
  y += (y >= 70 ? 1900 : 2000)
  y -= (m <= 2)
  era = int(y / 400); yoe = y - era * 400
  doy = int((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5) + d - 1
  return era * 146097 + yoe * 365 + int(yoe / 4) - int(yoe / 100) + doy - 719468
}
BEGIN { FS = "," }
{
  n = days($1 + 0); w = (n + 3) % 7
  key = (w >= 5) ? n + 7 - w : n - w
  if (key != cur) {
    if (have) {
      if (prev) {
        p = (ph + pl + pc) / 3; r1 = 2 * p - pl; s1 = 2 * p - ph
        periods++; if (hi >= r1) rr++; if (cl > r1) rb++; if (lo <= s1) sr++; if (cl < s1) sb++
      }
      ph = hi; pl = lo; pc = cl; prev = 1
    }
    cur = key; hi = $3 + 0; lo = $4 + 0; have = 1
  }
  if ($3 + 0 > hi) hi = $3 + 0; if ($4 + 0 < lo) lo = $4 + 0; cl = $5 + 0
}
END { print periods + 0, rr + 0, rb + 0, sr + 0, sb + 0 }'

for n in 1000 1000000 10000000; do
  mkdir -p "$work/$n"
  make_daily "$n" "$work/$n/DM.ASC"
  echo "$n records:"
  for period in sheet day week month; do
    if [[ $period == sheet ]]; then
      ours_cmd=("$qvdata" --dir "$work/$n" levels DM)  # the day's sheet, averages and all
    else
      ours_cmd=("$qvdata" --dir "$work/$n" levels DM --method all --period "$period")
    fi
    peer_cmd=(tail -n 1 "$work/$n/DM.ASC")
    side_by_side ours_cmd peer_cmd
    echo "  $period: $ours_min ms (median $ours_med), tail -n 1 $peer_min ms (median $peer_med):" \
      "$min_ratio / $med_ratio x tail"
    verdict "$(awk -v a="$ours_min" -v b="$peer_min" 'BEGIN { print (a <= 3 * b) }')" \
      "$period levels within 3 x tail -n 1"
  done
done

n=1000000
# The weeks counted alike by both.
ours=$("$qvdata" --dir "$work/$n" levels DM --method classic --period week --stats --format csv |
  awk -F, '$2 == "r1" { p = $3; rr = $4; rb = $6 } $2 == "s1" { sr = $4; sb = $6 } END { print p, rr, rb, sr, sb }')
theirs=$(awk "$stats_awk" "$work/$n/DM.ASC")
echo "weekly statistics of $n records: qvdata '$ours', awk '$theirs'"
verdict "$([[ $ours == "$theirs" ]] && echo 1 || echo 0)" "the same weeks counted alike"
ours_cmd=("$qvdata" --dir "$work/$n" levels DM --method classic --period week --stats)
peer_cmd=(awk "$stats_awk" "$work/$n/DM.ASC")
side_by_side ours_cmd peer_cmd
echo "  --stats: $ours_min ms (median $ours_med), awk $peer_min ms (median $peer_med):" \
  "$min_ratio / $med_ratio x awk"
verdict "$(awk -v r="$min_ratio" 'BEGIN { print (r <= 0.5) }')" "statistics within 0.5 x awk"

for reading in "--period month" "--period week --stats"; do
  # shellcheck disable=SC2086
  big=$(peak_kib "$qvdata" --dir "$work/1000000" levels DM --method all $reading)
  # shellcheck disable=SC2086
  small=$(peak_kib "$qvdata" --dir "$work/1000" levels DM --method all $reading)
  echo "peak memory of $reading: $small KiB for 1,000 records, $big KiB for 1,000,000"
  verdict "$(awk -v a="$big" -v b="$small" 'BEGIN { print (a <= 1.1 * b) }')" \
    "the same memory for any length ($reading)"
done
exit $status
