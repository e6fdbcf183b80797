# Timing helpers the benchmark comparisons share; sourced, with `runs` (timed
# runs of each command) and `work` (a scratch folder) set by the caller.

# Best wall time in milliseconds of `runs` runs of a command, after one
# run to warm the page cache.
best_ms() {
  "$@" >/dev/null
  local best=
  for ((i = 0; i < runs; i++)); do
    local start=$EPOCHREALTIME
    "$@" >/dev/null
    local end=$EPOCHREALTIME
    local ms
    ms=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", (e - s) * 1000 }')
    if [[ -z $best ]] || awk -v a="$ms" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$ms; fi
  done
  echo "$best"
}

# Peak resident memory in KiB of one run.
peak_kib() {
  /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null
  tail -1 "$work/rss"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

status=0
verdict() {  # verdict CONDITION-IS-TRUE TEXT
  if [[ $1 == 1 ]]; then echo "  met:    $2"; else echo "  MISSED: $2"; status=1; fi
}
