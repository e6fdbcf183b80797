#!/usr/bin/env bash
# Makes sure the Debian packages a build needs are installed. As root it
# installs what is missing; otherwise it names the one apt line.
#   scripts/deps.sh              what the programs need to build
#   scripts/deps.sh --tests      that and what the tests need besides
#   scripts/deps.sh --tests --with-fuzzer   and clang for the fuzz targets
set -euo pipefail

# The programs: a C++20 compiler, CMake and make, ncursesw, and the JSON
# library qvdata levels writes its JSON through, and CLI11, on which the tools
# read their command lines (both headers only).
program_packages=(g++ cmake make libncurses-dev nlohmann-json3-dev libcli11-dev)
# The tests: GoogleTest; libvterm (and pkg-config to find it) reads the real
# programs' screens; the benchmarks' library; dpkg-dev, man-db and lintian:
# the package test builds, reads and checks the Debian package; cups: the
# print-queue test runs a CUPS daemon of its own; clang-format: the test
# command checks that every source is formatted.
test_packages=(pkg-config libgtest-dev libvterm-dev libbenchmark-dev dpkg-dev man-db lintian cups
               clang-format)

packages=("${program_packages[@]}")
for arg in "$@"; do
  case "$arg" in
    --tests) packages+=("${test_packages[@]}") ;;
    --with-fuzzer) packages+=(clang) ;;
    *) echo "deps.sh: unknown option '$arg' (--tests, --with-fuzzer)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "QUOVANT needs these packages. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
