#!/bin/sh
# quovant: starts QVMAIN in the one data folder that lasts from session to
# session: $QUOVANT_DATA, else $XDG_DATA_HOME/quovant, else
# ~/.local/share/quovant. A folder that holds no daily file yet is made and
# given the sample data (qvstart.bat included); files already there are never
# overwritten. The folder's path is told before QVMAIN starts and after it ends,
# and, when there were any, where the run's printouts went and which of the
# trader's watches fired.
set -u

here=$(dirname "$(readlink -f "$0")")
sample="$here/../share/quovant/sample"
qvmain="$here/qvmain"
version="@PROJECT_VERSION@"

chart=no
case "${1:-}" in
  --help | -h)
    cat <<USAGE
Usage: quovant [--help | --version]
       quovant chart CURRENCY
Starts QVMAIN, the main program of QUOVANT, in your data folder:
\$QUOVANT_DATA if set, else \$XDG_DATA_HOME/quovant (~/.local/share/quovant).
A folder without daily files is given the sample data first; your own files
are never overwritten. "quovant chart CURRENCY" shows the currency's chart
from that folder instead (qvchart). See quovant(1) and qvchart(1).
USAGE
    exit 0 ;;
  --version) echo "quovant (QUOVANT) $version"; exit 0 ;;
  "") ;;
  chart)
    if [ $# -lt 2 ]; then
      echo "quovant: chart needs a CURRENCY (try 'quovant --help')" >&2
      exit 2
    fi
    chart=yes
    shift ;;
  -*) echo "quovant: unknown option '$1' (try 'quovant --help')" >&2; exit 2 ;;
  *) echo "quovant: takes no arguments, not '$1' (try 'quovant --help')" >&2; exit 2 ;;
esac

if [ -n "${QUOVANT_DATA:-}" ]; then
  data=$QUOVANT_DATA
elif [ -n "${XDG_DATA_HOME:-}" ]; then
  data=$XDG_DATA_HOME/quovant
elif [ -n "${HOME:-}" ]; then
  data=$HOME/.local/share/quovant
else
  echo "quovant: neither QUOVANT_DATA nor HOME is set: no data folder" >&2
  exit 1
fi

if ! mkdir -p -- "$data" 2>/dev/null; then
  echo "quovant: cannot make the data folder $data" >&2
  exit 1
fi
data=$(cd -- "$data" && pwd -P)
if [ -d "$sample" ] && [ "$data" = "$(cd -- "$sample" && pwd -P)" ]; then
  echo "quovant: $data holds the installed sample data, not a data folder" >&2
  exit 1
fi

# A daily file in any letter case counts as data of the user's own.
has_daily=no
for f in "$data"/*; do
  case $(basename -- "$f" | tr '[:lower:]' '[:upper:]') in
    DM.ASC | SF.ASC | JY.ASC | CD.ASC | BP.ASC | AD.ASC) has_daily=yes; break ;;
  esac
done
if [ "$has_daily" = no ]; then
  if [ ! -f "$sample/DM.ASC" ]; then
    echo "quovant: no sample data in $sample" >&2
    exit 1
  fi
  for f in "$sample"/*; do
    [ -f "$f" ] || continue
    target="$data/$(basename -- "$f")"
    [ -e "$target" ] && continue  # never overwritten
    if ! cp -p -- "$f" "$target"; then
      echo "quovant: cannot copy the sample data into $data" >&2
      exit 1
    fi
  done
  echo "QUOVANT data folder (new, with the sample data): $data"
else
  echo "QUOVANT data folder: $data"
fi

cd -- "$data" || exit 1
if [ "$chart" = yes ]; then
  exec "$here/qvchart" "$@"
fi
# Ctrl-C belongs to QVMAIN, which ends cleanly on it; the path is told after.
trap : INT QUIT
# Where this run's printouts went: QVMAIN and the programs it starts each add
# a line "COUNT<tab>WHERE" to a note of their own outside the data folder,
# told after QVMAIN ends and then removed.
report=$(mktemp "${TMPDIR:-/tmp}/quovant-printouts.XXXXXX" 2>/dev/null) || report=
if [ -n "$report" ]; then
  trap 'rm -f -- "$report"' EXIT
  QV_PRINT_REPORT=$report "$qvmain"
else
  "$qvmain"
fi
status=$?
echo "QUOVANT data folder: $data"
if [ -n "$report" ] && [ -s "$report" ]; then
  awk -F '\t' -v home="${HOME:-}" '
    NF >= 2 && $1 ~ /^[0-9]+$/ {
      if (!($2 in count)) order[++n] = $2
      count[$2] += $1
    }
    END {
      for (i = 1; i <= n; i++) {
        where = order[i]
        c = count[where]
        s = c == 1 ? "" : "s"
        if (substr(where, 1, 1) == "|") {
          shown = substr(where, 2)
          gsub(/[[:cntrl:]]/, "?", shown)
          printf "%d printout%s sent to the print command %s\n", c, s, shown
        } else {
          shown = where
          if (home != "" && home != "/" && index(where, home "/") == 1)
            shown = "~" substr(where, length(home) + 1)
          gsub(/[[:cntrl:]]/, "?", shown)
          printf "%d printout%s appended to %s\n", c, s, shown
        }
      }
    }' "$report"
fi
# The trader's watches, where there are any, tried against the days just
# entered: what fired is said (qvdata watch check exits 3 then), and kept as
# fired in the watch file.
if [ -f "$data/WATCHES.ASC" ] && [ -x "$here/qvdata" ]; then
  "$here/qvdata" --dir "$data" watch check
fi
exit $status
