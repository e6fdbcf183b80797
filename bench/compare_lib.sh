# Shared by the bench/*_compare.sh scripts (sourced): timing a whole program
# on a warm page cache, its peak memory, ratios and the verdict lines.
# The caller sets `runs` (timed runs) and `work` (a scratch folder), and
# starts with status=0.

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

verdict() {  # verdict CONDITION-IS-TRUE TEXT
  if [[ $1 == 1 ]]; then echo "  met:    $2"; else echo "  MISSED: $2"; status=1; fi
}
