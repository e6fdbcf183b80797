#!/usr/bin/env bash
# qvdata's import and export, side by side with a plain awk conversion of the
# same files (no checks, no sync), as ratios, and the peak memory of each at
# two sizes.
#   export: a daily file of 1,000,000 records (and one of 1,000) to CSV.
#   import: every calendar day of 1970 to 2069 (36,524 rows, the most a daily
#           file can take, as its two-digit years hold only those days; and a
#           tenth of that) into an empty folder; the time per 1,000,000 rows
#           is worked out from it. The same file as UTF-16 with a byte-order
#           mark, and the same days in a German spreadsheet's shape (a title
#           line, semicolons, decimal commas, DD.MM.YY dates, volumes grouped
#           with a point) in UTF-8 and in UTF-16, each beside awk on the
#           plain file.
#   merge:  5,000 older days into a daily file of the 5,000 days after them
#           (--merge), beside an awk that puts the two files one after the
#           other.
#   replace: the 36,524 days in place of a daily file of as many (--replace),
#           beside the awk conversion.
# Each is timed as a whole program beside its awk in turns (the folders it
# writes in made ready before each run, outside the time), after a round to
# warm the cache: the smallest and the median of the rounds, and their ratios.
# The export is timed twice: on figures as a spreadsheet writes them
# ("0.6031") and on the same file in file form (".6031"), as the console
# writes it; and once on 1,000 records. The rows of both large files must be
# the same, and awk's rows in file form.
#
# usage: bench/qvdata_compare.sh [QVDATA] [RUNS]
#   QVDATA  the built program; without it the script builds one (Release,
#           -DQV_BENCH=ON) in build-bench/ beside the sources
#   RUNS    timed rounds of each (default 5)
#
# Exits 1 when a target is missed: export within 3 times awk's time, import
# (which reads the CSV twice, checks every row, writes the daily file's number
# form and syncs) within awk's time, its UTF-16 file within 1.2 times (the
# German shape is measured, with no goal), merge and replace within 4 times,
# and the
# same peak memory (within 10 %) for the small and the large file.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
qvdata=${1:-}
runs=${2:-5}
. "$root/bench/lib.sh"
if [[ -z $qvdata ]]; then qvdata=$(bench_build "$root" qvdata)/bin/qvdata; fi
[[ -x $qvdata ]] || { echo "no qvdata at $qvdata" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quovant-qvdata-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

status=0

# Daily files: N records whose dates walk the calendar of 1991 to 2019 again
# and again (a daily file may hold any dates; export only needs real days).
make_daily() {
  awk -v n="$1" 'BEGIN {
    split("31 28 31 30 31 30 31 31 30 31 30 31", dim, " ")
    y = 1991; m = 1; d = 1
    for (i = 0; i < n; i++) {
      p = .6 + (i % 1000) / 10000
      printf "%d,%s,%s,%s,%s,%d,%d\r\n", (y % 100) * 10000 + m * 100 + d, p, p + .0031, p - .0042, p + .0007, 20000 + i % 977, 60000 + i % 4513
      if (++d > dim[m]) { d = 1; if (++m > 12) { m = 1; if (++y > 2019) y = 1991 } }
    }
  }' >"$2"
}
# CSV files of consecutive calendar days from 1970-01-01.
make_csv() {
  awk -v n="$1" 'BEGIN {
    print "date,open,high,low,close,volume,open interest"
    y = 1970; m = 1; d = 1
    for (i = 0; i < n; i++) {
      leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0
      split("31 " (leap ? 29 : 28) " 31 30 31 30 31 31 30 31 30 31", dim, " ")
      p = .6 + (i % 1000) / 10000
      printf "%04d-%02d-%02d,%s,%s,%s,%s,%d,%d\n", y, m, d, p, p + .0031, p - .0042, p + .0007, 20000 + i % 977, 60000 + i % 4513
      if (++d > dim[m]) { d = 1; if (++m > 12) { m = 1; y++ } }
    }
  }' >"$2"
}

mkdir -p "$work/big" "$work/small" "$work/form"
make_daily 1000000 "$work/big/DM.ASC"
# The same records in file form: no zero in front of the point.
sed 's/,0\./,./g' "$work/big/DM.ASC" >"$work/form/DM.ASC"
make_daily 1000 "$work/small/DM.ASC"
make_csv 36524 "$work/days.csv"
make_csv 3652 "$work/tenth.csv"
# The German shape of the same days, and that file as UTF-16 (little end first).
awk 'BEGIN { FS = ","; OFS = ";" }
  NR == 1 { print "Kurse des Euro FX Future"; print "Datum;Er\303\266ffnung;Hoch;Tief;Schluss;Volumen;Offene Positionen"; next }
  { split($1, d, "-"); $1 = d[3] "." d[2] "." substr(d[1], 3)
    for (i = 2; i <= 5; i++) { if ($i !~ /^0/) $i = "0" $i; sub(/\./, ",", $i) }
    for (i = 6; i <= 7; i++) $i = substr($i, 1, length($i) - 3) "." substr($i, length($i) - 2)
    print }' "$work/days.csv" >"$work/german.csv"
{ printf '\377\376'; iconv -f UTF-8 -t UTF-16LE "$work/german.csv"; } >"$work/german16.csv"
{ printf '\377\376'; iconv -f UTF-8 -t UTF-16LE "$work/days.csv"; } >"$work/days16.csv"

awk_export='BEGIN { FS = ","; print "date,open,high,low,close,volume,open interest" }
  { sub(/\r$/, ""); yy = int($1 / 10000); y = yy < 70 ? 2000 + yy : 1900 + yy
    printf "%04d-%02d-%02d,%s,%s,%s,%s,%s,%s\n", y, int($1 / 100) % 100, $1 % 100, $2, $3, $4, $5, $6, $7 }'
awk_import='BEGIN { FS = "," } NR > 1 { split($1, d, "-")
    printf "%d,%s,%s,%s,%s,%s,%s\r\n", (d[1] % 100) * 10000 + d[2] * 100 + d[3], $2, $3, $4, $5, $6, $7 }'

# The folders are made ready before each run, outside the time, as the
# peer needs none.
empty_into() { rm -rf "$work/into" && mkdir "$work/into"; }

# side_report WHAT: the figures side_by_side left, on one line.
side_report() {
  echo "  $1: qvdata $ours_min / $ours_med ms, awk $peer_min / $peer_med ms (min / median):" \
    "$min_ratio / $med_ratio x awk"
}

for kind in big form; do
  echo "== export, 1,000,000 records ($(du -m "$work/$kind/DM.ASC" | cut -f1) MB)," \
    "$([[ $kind == big ]] && echo "figures as \"0.6031\"" || echo "in file form")"
  ours_cmd=("$qvdata" --dir "$work/$kind" export DM.ASC)
  awk_cmd=(awk "$awk_export" "$work/$kind/DM.ASC")
  side_by_side ours_cmd awk_cmd
  side_report "export"
  echo "  (goal 0.8 x awk)"
  verdict "$(awk -v r="$min_ratio" 'BEGIN { print (r <= 3) }')" "export within 3 x awk"
done
big=$(peak_kib "$qvdata" --dir "$work/big" export DM.ASC)
small=$(peak_kib "$qvdata" --dir "$work/small" export DM.ASC)
echo "  peak memory: ${small} KiB for 1,000 records, ${big} KiB for 1,000,000"
verdict "$(awk -v b="$big" -v s="$small" 'BEGIN { print (b <= 1.1 * s) }')" "export memory does not grow"
ours_cmd=("$qvdata" --dir "$work/small" export DM.ASC)
awk_cmd=(awk "$awk_export" "$work/small/DM.ASC")
side_by_side ours_cmd awk_cmd
side_report "export of 1,000 records"
# The same rows from both files, and as awk's rows with the zero in front of
# each figure's point taken off: the file form of every figure of these
# files (fewer than seven digits, no trailing zeros), worked out apart from
# qvdata.
"$qvdata" --dir "$work/big" export DM.ASC >"$work/big.csv"
"$qvdata" --dir "$work/form" export DM.ASC >"$work/form.csv"
if cmp -s "$work/big.csv" "$work/form.csv"; then verdict 1 "export of both files the same rows"; else verdict 0 "export of both files the same rows"; fi
if awk "$awk_export" "$work/big/DM.ASC" | sed 's/,0\./,./g' | cmp -s - "$work/big.csv"; then
  verdict 1 "exported rows as awk's in file form"
else
  verdict 0 "exported rows as awk's in file form"
fi
rm -f "$work/big.csv" "$work/form.csv"

echo "== import, 36,524 rows (every day of 1970 to 2069) into an empty folder"
ours_cmd=("$qvdata" --dir "$work/into" import DM.ASC "$work/days.csv")
awk_cmd=(awk "$awk_import" "$work/days.csv")
before_each=empty_into
side_by_side ours_cmd awk_cmd
before_each=
side_report "import"
per_q=$(awk -v q="$ours_min" 'BEGIN { printf "%.0f", q * 1000000 / 36524 }')
per_a=$(awk -v a="$peer_min" 'BEGIN { printf "%.0f", a * 1000000 / 36524 }')
echo "  per 1,000,000 rows: qvdata ${per_q} ms, awk ${per_a} ms (goal 1.0 x awk)"
verdict "$(awk -v r="$min_ratio" 'BEGIN { print (r <= 1) }')" "import within awk's time"
empty_into
"$qvdata" --dir "$work/into" import DM.ASC "$work/days.csv" >/dev/null
cp "$work/into/DM.ASC" "$work/days.ASC"
for shape in days16 german german16; do
  case $shape in
    days16) echo "== import, the 36,524 rows as UTF-16, beside awk on the plain file" ;;
    german) echo "== import, the 36,524 days in the German shape, beside awk on the plain file" ;;
    *) echo "== import, the German shape as UTF-16, beside awk on the plain file" ;;
  esac
  ours_cmd=("$qvdata" --dir "$work/into" import --date-format DMY DM.ASC "$work/$shape.csv")
  [[ $shape == days16 ]] && ours_cmd=("$qvdata" --dir "$work/into" import DM.ASC "$work/$shape.csv")
  awk_cmd=(awk "$awk_import" "$work/days.csv")
  before_each=empty_into
  side_by_side ours_cmd awk_cmd
  before_each=
  side_report "import"
  if [[ $shape == days16 ]]; then
    verdict "$(awk -v r="$min_ratio" 'BEGIN { print (r <= 1.2) }')" "UTF-16 import within 1.2 x awk's time"
  fi
  empty_into
  "${ours_cmd[@]}" >/dev/null
  if cmp -s "$work/into/DM.ASC" "$work/days.ASC"; then verdict 1 "the same daily file"; else verdict 0 "the same daily file"; fi
done
rm -rf "$work/into" && mkdir "$work/into"
big=$(peak_kib "$qvdata" --dir "$work/into" import DM.ASC "$work/days.csv")
rm -rf "$work/into" && mkdir "$work/into"
small=$(peak_kib "$qvdata" --dir "$work/into" import DM.ASC "$work/tenth.csv")
echo "  peak memory: ${small} KiB for 3,652 rows, ${big} KiB for 36,524"
verdict "$(awk -v b="$big" -v s="$small" 'BEGIN { print (b <= 1.1 * s) }')" "import memory does not grow"

# The days 5,001 to 10,000 of the CSV as a daily file, and the CSV of the
# 5,000 days before them.
head -1 "$work/days.csv" >"$work/older.csv"
sed -n '2,5001p' "$work/days.csv" >>"$work/older.csv"
head -1 "$work/days.csv" >"$work/newer.csv"
sed -n '5002,10001p' "$work/days.csv" >>"$work/newer.csv"
mkdir -p "$work/newer"
"$qvdata" --dir "$work/newer" import DM.ASC "$work/newer.csv" >/dev/null
fresh_newer() { rm -rf "$work/m" && mkdir "$work/m" && cp "$work/newer/DM.ASC" "$work/m/DM.ASC"; }
merge_into() {  # a fresh copy of the 5,000 newer days, and the older merged in
  fresh_newer
  "$qvdata" --dir "$work/m" import --merge DM.ASC "$work/older.csv"
}
merge_ready() {  # the older merged into the copy made before the run
  "$qvdata" --dir "$work/m" import --merge DM.ASC "$work/older.csv"
}
awk_merge() {  # the older days converted, then the newer file's lines
  { awk "$awk_import" "$work/older.csv"; cat "$work/newer/DM.ASC"; } >"$work/m/DM.ASC.awk"
}
echo "== merge, 5,000 older days into a daily file of 5,000"
ours_cmd=(merge_ready)
awk_cmd=(awk_merge)
before_each=fresh_newer
side_by_side ours_cmd awk_cmd
before_each=
side_report "import --merge"
verdict "$(awk -v r="$min_ratio" 'BEGIN { print (r <= 4) }')" "merge within 4 x awk"
merge_into >/dev/null
rm -rf "$work/o" && mkdir "$work/o"
"$qvdata" --dir "$work/o" import DM.ASC "$work/older.csv" >/dev/null
if cmp -s "$work/m/DM.ASC" <(cat "$work/o/DM.ASC" "$work/newer/DM.ASC"); then
  verdict 1 "merged file as the two imported one after the other"
else
  verdict 0 "merged file as the two imported one after the other"
fi
rm -rf "$work/m" && mkdir "$work/m" && cp "$work/newer/DM.ASC" "$work/m/DM.ASC"
big=$(peak_kib "$qvdata" --dir "$work/m" import --merge DM.ASC "$work/older.csv")
# A tenth of each: the last 500 of the older days into the first 500 newer.
head -1 "$work/days.csv" >"$work/older500.csv"
sed -n '4502,5001p' "$work/days.csv" >>"$work/older500.csv"
rm -rf "$work/m" && mkdir "$work/m"
head -n 500 "$work/newer/DM.ASC" >"$work/m/DM.ASC"
small=$(peak_kib "$qvdata" --dir "$work/m" import --merge DM.ASC "$work/older500.csv")
echo "  peak memory: ${small} KiB for 500 into 500, ${big} KiB for 5,000 into 5,000"
verdict "$(awk -v b="$big" -v s="$small" 'BEGIN { print (b <= 1.1 * s) }')" "merge memory does not grow"

echo "== replace, 36,524 days in place of a daily file of 36,524"
replace_into() { "$qvdata" --dir "$work/into" import --replace DM.ASC "$work/days.csv"; }
ours_cmd=(replace_into)
awk_cmd=(awk "$awk_import" "$work/days.csv")
side_by_side ours_cmd awk_cmd
side_report "import --replace"
verdict "$(awk -v r="$min_ratio" 'BEGIN { print (r <= 4) }')" "replace within 4 x awk"
big=$(peak_kib "$qvdata" --dir "$work/into" import --replace DM.ASC "$work/days.csv")
small=$(peak_kib "$qvdata" --dir "$work/into" import --replace DM.ASC "$work/tenth.csv")
echo "  peak memory: ${small} KiB for 3,652 days, ${big} KiB for 36,524"
verdict "$(awk -v b="$big" -v s="$small" 'BEGIN { print (b <= 1.1 * s) }')" "replace memory does not grow"
"$qvdata" --dir "$work/into" import --replace DM.ASC "$work/days.csv" >/dev/null

echo "== export then import gives the daily file byte for byte (1,000,000 records cannot: their"
echo "   dates repeat; the 36,524 days can)"
"$qvdata" --dir "$work/into" export DM.ASC >"$work/back.csv"
rm -rf "$work/again" && mkdir "$work/again"
"$qvdata" --dir "$work/again" import DM.ASC "$work/back.csv" >/dev/null
if cmp -s "$work/into/DM.ASC" "$work/again/DM.ASC"; then verdict 1 "round trip byte for byte"; else verdict 0 "round trip byte for byte"; fi
exit $status
