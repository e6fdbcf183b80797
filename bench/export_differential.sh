#!/usr/bin/env bash
# Two builds of qvdata given the same random daily files, and what `export`
# and `check` give compared byte for byte: standard output, standard error
# and exit status. The files hold every form a daily file's values come in:
# the console's own form, a spreadsheet's ("0.6031"), signs, leading and
# trailing zeros, exponents, blanks, records over two lines, every line end,
# an end-of-file mark; a quarter of them also a quoted value, a letter, a
# date that is no day or a date of 0, which export refuses.
#
# usage: bench/export_differential.sh OLD_QVDATA NEW_QVDATA [FILES]
#   FILES  random daily files (default 300), of up to 3,000 records each
set -euo pipefail

old=$1
new=$2
n=${3:-300}
w=$(mktemp -d "${TMPDIR:-/tmp}/quovant-export-diff-XXXXXX")
trap 'rm -rf "$w"' EXIT
differ=0
for ((f = 1; f <= n; f++)); do
  awk -v seed=$f 'function v(p,  t, s) { t = rand()
      if (t < .3) s = sprintf("%.4f", p); else if (t < .5) s = sprintf("%g", p); else if (t < .55) s = sprintf("%+.3f", p)
      else if (t < .6) s = sprintf("%e", p); else if (t < .63) s = "0"; else if (t < .66) s = sprintf("%.9f", p)
      else if (t < .68) s = hostile ? "\"" p "\"" : sprintf("%.3f", p); else if (t < .69) s = hostile ? "x1" : sprintf("%.2f", p); else if (t < .72) s = sprintf("%07.2f", p)
      else if (t < .74) s = " " sprintf("%.4f", p) " "; else if (t < .75) s = sprintf("%.4f", -p)
      else s = substr(sprintf("%.5f", p), 2)
      return s }
    BEGIN { srand(seed); hostile = rand() < .25; n = int(rand() * 3000) + 1; y = 70 + int(rand()*25); m = 1; d = 1
      for (i = 0; i < n; i++) {
        date = (hostile && rand() < .01) ? sprintf("%d.5", y*10000+m*100+d) : sprintf("%d", (y%100)*10000 + m*100 + d)
        if (hostile && rand() < .002) date = "0"
        p = .5 + rand()
        sep1 = rand() < .02 ? "\r\n" : ","
        line = date "," v(p) "," v(p+.01) sep1 v(p-.01) "," v(p) "," int(rand()*1e5) "," int(rand()*1e5)
        if (rand() < .01) line = line ","
        end = rand() < .7 ? "\r\n" : (rand() < .5 ? "\n" : "\r")
        printf "%s%s", line, end
        if (++d > 28) { d = 1; if (++m > 12) { m = 1; y++ } }
      }
      if (rand() < .1) printf "\032"
      if (rand() < .03) printf "910101,1,1,1,1,1,1\r\n"
    }' > "$w/DM.ASC"
  for cmd in export check; do
    set +e
    "$old" --dir "$w" $cmd DM.ASC >"$w/o.out" 2>"$w/o.err"
    echo $? >"$w/o.st"
    "$new" --dir "$w" $cmd DM.ASC >"$w/n.out" 2>"$w/n.err"
    echo $? >"$w/n.st"
    set -e
    for p in out err st; do
      if ! cmp -s "$w/o.$p" "$w/n.$p"; then
        echo "file $f, $cmd: $p differs"
        differ=1
      fi
    done
  done
done
if ((differ)); then echo "the two builds differ"; exit 1; fi
echo "export and check the same on $n random daily files"
