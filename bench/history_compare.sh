#!/usr/bin/env bash
# The data history on long daily files, side by side with standard tools on
# the same files: the history printout of 1,000,000 days to a file printer
# beside awk formatting the same lines; the rebuild of a daily file from its
# temporary file beside `cp` of that file; a whole correction run through the
# headless console, every day confirmed by keys typed ahead, in days per
# second. Each is run on 1,000 days too, to show that memory does not grow
# with the file. Ours and its peer run in turn, RUNS rounds on a warm page
# cache: the smallest and the median time of each, and their ratios. The
# temporary file of the rebuild is as the correction writes it, in file
# form; a generated file with the trailing zeros of a hand-typed one is
# rebuilt as well. Each rebuilt file is checked byte for byte against the
# long way: every value of the temporary file read one by one and written in
# file form by its exact digits.
#
# usage: bench/history_compare.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  a build with -DQV_BENCH=ON; without it the script builds one
#              (Release) in build-bench/ beside the sources
#   RUNS       timed runs of each (default 7)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-}
runs=${2:-7}
. "$root/bench/lib.sh"
status=0
if [[ -z $build ]]; then build=$(bench_build "$root" history_bench daily_read_bench); fi
bench=$build/bin/history_bench
gen=$build/bin/daily_read_bench
[[ -x $bench && -x $gen ]] || { echo "no bench programs in $build/bin" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quovant-history-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

same_days() {  # the same records, value for value
  cmp -s <(awk -F, '{ printf "%d %.4f %.4f %.4f %.4f %d %d\n", $1, $2, $3, $4, $5, $6, $7 }' "$1") \
    <(awk -F, '{ printf "%d %.4f %.4f %.4f %.4f %d %d\n", $1, $2, $3, $4, $5, $6, $7 }' "$2")
}
# The history printout's lines, formatted by awk from the same file: the
# display scaling, the date in its print zone, four prices and two counts.
awk_printout() {
  awk -F, '{
    o = $2; h = $3; l = $4; c = $5; v = $6
    if (o > 2) o *= 0.01; if (h > 2) h *= 0.01; if (l > 2) l *= 0.01; if (c > 2) c *= 0.01
    if (v > 100000) v *= 0.1
    printf " %-13s%6.4f  %6.4f  %6.4f  %6.4f%6d%6d\r\n", $1, o, h, l, c, v, $7
  }' "$dir/DM.ASC" >>"$dir/AWK.TXT"
}

for days in 1000 1000000; do
  dir=$work/$days
  mkdir -p "$dir"
  "$gen" generate "$dir/DM.ASC" "$days"
  cp "$dir/DM.ASC" "$dir/DM2.ASC"
  echo ".685,.571" >"$dir/CHM.ASC"
  export dir
  fresh_printer() { rm -f "$dir/LPT1.TXT" "$dir/AWK.TXT"; }

  before_each=fresh_printer
  ours_cmd=("$bench" print "$dir")
  awk_cmd=(awk_printout)
  side_by_side ours_cmd awk_cmd
  before_each=
  fresh_printer
  "$bench" print "$dir" >/dev/null
  lines=$(wc -l <"$dir/LPT1.TXT")
  echo "printout of $days days ($lines printer lines): ours $ours_min / $ours_med ms," \
    "awk $peer_min / $peer_med ms (min / median), ratio $min_ratio / $med_ratio," \
    "peak $(peak_kib "$bench" print "$dir") KiB"

  ours_cmd=("$bench" rebuild "$dir")
  cp_cmd=(cp "$dir/DM2.ASC" "$dir/CP.ASC")
  side_by_side ours_cmd cp_cmd
  # The generated lines may carry trailing zeros the file form drops, so
  # compare the days and their values, not the bytes.
  same_days "$dir/DM.ASC" "$dir/DM2.ASC" || { echo "rebuilt file differs" >&2; exit 1; }
  "$bench" same "$dir" >/dev/null || exit 1
  echo "rebuild of $days days, hand-typed zeros: ours $ours_min / $ours_med ms," \
    "cp $peer_min / $peer_med ms, ratio $min_ratio / $med_ratio," \
    "peak $(peak_kib "$bench" rebuild "$dir") KiB"
  # Now as the correction leaves it: the rebuilt file is in file form.
  cp "$dir/DM.ASC" "$dir/DM2.ASC"
  side_by_side ours_cmd cp_cmd
  cmp -s "$dir/DM.ASC" "$dir/DM2.ASC" || { echo "a file in file form rebuilt differently" >&2; exit 1; }
  "$bench" same "$dir" >/dev/null || exit 1
  echo "rebuild of $days days in file form: ours $ours_min / $ours_med ms," \
    "cp $peer_min / $peer_med ms, ratio $min_ratio / $med_ratio," \
    "peak $(peak_kib "$bench" rebuild "$dir") KiB"
  if [[ $days == 1000000 ]]; then
    verdict "$(awk -v r="$min_ratio" 'BEGIN { print (r <= 5) ? 1 : 0 }')" \
      "rebuild of 1,000,000 days within 5 times cp ($min_ratio times)"
  fi
done

for days in 1000 100000; do
  dir=$work/correct$days
  mkdir -p "$dir"
  "$gen" generate "$dir/DM.ASC" "$days"
  cp "$dir/DM.ASC" "$dir/ORIGINAL.ASC"
  /usr/bin/time -f '%M' -o "$work/rss" "$bench" correct "$dir" >"$work/out"
  same_days "$dir/DM.ASC" "$dir/ORIGINAL.ASC" || { echo "a confirmed run changed DM.ASC" >&2; exit 1; }
  echo "correction run, $(cat "$work/out"); /usr/bin/time peak $(tail -1 "$work/rss") KiB"
done
exit "$status"
