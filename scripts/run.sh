#!/usr/bin/env bash
# Builds the programs alone (no tests) and starts QVMAIN through the quovant
# command, in the one data folder that lasts from session to session.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" >/dev/null
# quovant keeps one data folder ($QUOVANT_DATA, else ~/.local/share/quovant),
# seeded from the sample data the first time; it tells the folder's path.
exec "$top/build/bin/quovant"
