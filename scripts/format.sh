#!/usr/bin/env bash
# One formatting for every C++ source, as .clang-format sets it.
#   scripts/format.sh          formats the sources in place
#   scripts/format.sh --check  changes nothing; lists the files that differ and fails
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ "${1:-}" == "--check" ]]; then
  bad=()
  for f in "${files[@]}"; do
    if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then bad+=("$f"); fi
  done
  if [[ ${#bad[@]} -gt 0 ]]; then
    echo "Not formatted (run scripts/format.sh): ${bad[*]}" >&2
    exit 1
  fi
  echo "${#files[@]} sources formatted as .clang-format says"
else
  clang-format -i "${files[@]}"
fi
