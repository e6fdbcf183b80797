#!/usr/bin/env bash
# Builds QUOVANT and starts QVMAIN in a fresh copy of the sample data folder.
# Each start gets a folder of its own under run/, so data typed in an earlier
# session is never overwritten.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build" -j"$(nproc)" >/dev/null
data="$top/run/sample-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$data"
cp -p "$top"/sample/* "$data/"
echo "Data folder: $data"
cd "$data"
exec "$top/build/bin/qvmain"
