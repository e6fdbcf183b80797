#!/usr/bin/env bash
# Checks that every source is formatted as .clang-format says; builds
# everything with warnings as errors and runs every test; then builds the tests
# again with AddressSanitizer and UndefinedBehaviorSanitizer and runs them
# again, with leak detection; the fuzzers' stored inputs are replayed in both.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" --tests
jobs=$(nproc)

echo "== format"
"$top/scripts/format.sh" --check

echo "== build (warnings are errors)"
cmake -S "$top" -B "$top/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON >/dev/null
cmake --build "$top/build-test" -j"$jobs"
echo "== tests"
(cd "$top/build-test" && ctest --output-on-failure -j"$jobs" --timeout 120)

echo "== build with address and undefined-behaviour sanitizers"
cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQV_WERROR=ON -DQV_SANITIZE=ON >/dev/null
cmake --build "$top/build-asan" -j"$jobs"
echo "== tests under the sanitizers"
# Each test turns leak detection on itself, with cmake/leak_suppressions.txt.
(cd "$top/build-asan" && ctest --output-on-failure -j"$jobs" --timeout 300)
