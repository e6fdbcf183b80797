#!/usr/bin/env bash
# Two builds of qvdata given the same random CSV files, and everything they
# give compared byte for byte: exit status, standard output, standard error
# and the daily file, for an append, a merge, a replace, a dry run and
# --skip-bad, each into no daily file, into one of an older day, and into the
# days the CSV file itself gives. The rows mix every form
# a spreadsheet or a person writes: ISO, slashed and two-digit dates, commas
# or semicolons with decimal commas, quotes, thousands groups, signs,
# leading and trailing zeros, exponents, many digits, blanks, bad rows,
# repeated and out-of-order days, oldest first or newest first.
#
# usage: bench/import_differential.sh OLD_QVDATA NEW_QVDATA [FILES] [ROWS]
#   FILES  random CSV files (default 200), each of up to ROWS rows (default 3000)
set -euo pipefail

old=$1
new=$2
files=${3:-200}
most=${4:-3000}
work=$(mktemp -d "${TMPDIR:-/tmp}/quovant-import-diff-XXXXXX")
trap 'rm -rf "$work"' EXIT

make_csv() {  # make_csv SEED ROWS
  awk -v seed="$1" -v n="$2" 'function pick(a, k) { return a[int(rand() * k) + 1] }
  function price(p,   s, t) {
    t = rand()
    if (t < .45) s = sprintf("%.4f", p)
    else if (t < .6) s = sprintf("%.*f", int(rand() * 9), p)
    else if (t < .65) s = sprintf("%+.4f", p)
    else if (t < .7) s = sprintf("%e", p)
    else if (t < .75) s = sprintf("%.9f", p * (rand() < .5 ? 1 : 1000))
    else if (t < .8) s = sprintf("%07.3f", p)
    else if (t < .83) s = sprintf("%.4f", -p)
    else if (t < .85) s = (rand() < .5 ? "" : "x")
    else if (t < .87) s = "0"
    else s = sprintf("%.5g", p * 10 ^ int(rand() * 12 - 7))
    if (semi) gsub(/\./, ",", s)
    if (rand() < .05) s = "\"" s "\""
    if (rand() < .03) s = " " s " "
    return s
  }
  function whole(v,   s) {
    s = sprintf("%d", v)
    if (rand() < .1) s = sprintf("%.2f", v)
    if (rand() < .1) { s = sprintf("%'"'"'d", v); if (!semi) s = "\"" s "\"" }
    if (rand() < .05) s = ""
    if (rand() < .02) s = "-" s
    return s
  }
  BEGIN {
    srand(seed)
    semi = rand() < .25
    sep = semi ? ";" : ","
    form = int(rand() * 5)  # 0 ISO, 1 D/M/Y, 2 M/D/Y, 3 YYYYMMDD, 4 YYMMDD
    down = rand() < .3
    split("31 28 31 30 31 30 31 31 30 31 30 31", dim, " ")
    print (rand() < .1 ? "\xef\xbb\xbf" : "") "Date" sep "Open" sep "High" sep "Low" sep (rand() < .5 ? "Settle" : "Close") sep "Volume" sep "Open Interest"
    y = 1970 + int(rand() * 90); m = 1 + int(rand() * 12); d = 1 + int(rand() * 28)
    for (i = 0; i < n; i++) {
      step = rand() < .03 ? -1 : (rand() < .03 ? 0 : 1)
      if (down) step = -step
      d += step
      if (d < 1) { if (--m < 1) { m = 12; y-- } d = dim[m] }
      if (d > dim[m]) { d = 1; if (++m > 12) { m = 1; y++ } }
      if (form == 0) date = sprintf("%04d-%02d-%02d", y, m, d)
      else if (form == 1) date = sprintf("%d/%d/%04d", d, m, y)
      else if (form == 2) date = sprintf("%02d/%02d/%04d", m, d, y)
      else if (form == 3) date = sprintf("%04d%02d%02d", y, m, d)
      else date = sprintf("%02d%02d%02d", y % 100, m, d)
      if (rand() < .01) date = "2/30/1999"
      if (rand() < .02) date = "\"" date (rand() < .5 ? " " : "") "\""
      p = .5 + rand()
      lo = p - rand() / 50; hi = p + rand() / 50
      if (rand() < .02) { t = lo; lo = hi; hi = t }
      line = date sep price(p) sep price(hi) sep price(lo) sep price(p) sep whole(int(rand() * 2e7)) sep whole(int(rand() * 1e5))
      if (rand() < .01) line = line sep "extra"
      if (rand() < .01) line = ""
      if (rand() < .005) line = "\"" line
      printf "%s%s", line, (rand() < .5 ? "\n" : "\r\n")
    }
  }' 
}

differ=0
for ((f = 1; f <= files; f++)); do
  rows=$(( (f * 7919) % most + 1 ))
  make_csv "$f" "$rows" >"$work/in.csv"
  for opts in "" "--skip-bad" "--merge --skip-bad" "--replace --skip-bad" "--dry-run --skip-bad" "--date-format DMY --skip-bad"; do
    for start in none old self; do
      for side in old new; do
        rm -rf "$work/$side" && mkdir "$work/$side"
        if [[ $start == old ]]; then printf '700101,.5,.6,.4,.55,1,1\r\n' >"$work/$side/DM.ASC"; fi
        # The days the old build takes from the same file, which every row then meets.
        if [[ $start == self ]]; then
          "$old" --dir "$work/$side" import --skip-bad DM.ASC "$work/in.csv" >/dev/null 2>&1 || true
        fi
        bin=$old; [[ $side == new ]] && bin=$new
        set +e
        # shellcheck disable=SC2086
        "$bin" --dir "$work/$side" import $opts DM.ASC "$work/in.csv" >"$work/$side.out" 2>"$work/$side.err"
        echo $? >"$work/$side.status"
        set -e
        sed -i "s|$work/||g" "$work/$side.out" "$work/$side.err"
      done
      for part in out err status; do
        if ! cmp -s "$work/old.$part" "$work/new.$part"; then
          echo "file $f ($rows rows), '$opts' into $start: $part differs"; differ=1
          cp "$work/in.csv" "$work/../quovant-import-diff-$f.csv"
        fi
      done
      if ! diff -r "$work/old" "$work/new" >/dev/null; then
        echo "file $f ($rows rows), '$opts' into $start: daily file differs"; differ=1
      fi
    done
  done
done
if ((differ)); then echo "the two builds differ"; exit 1; fi
echo "the same on $files random files (up to $most rows) in 18 ways each"
