#!/usr/bin/env bash
# Makes sure the Debian packages the build and the tests need are installed.
# As root it installs what is missing; otherwise it names the one apt line.
set -euo pipefail

# dpkg-dev and man-db: the package test builds and reads the Debian package;
# cups: the print-queue test runs a CUPS daemon of its own; clang-format:
# the test command checks that every source is formatted; nlohmann-json3-dev:
# qvdata levels writes its JSON through it.
packages=(cmake g++ make pkg-config libncurses-dev libgtest-dev libvterm-dev libbenchmark-dev
          dpkg-dev man-db cups clang-format nlohmann-json3-dev)
if [[ "${1:-}" == "--with-fuzzer" ]]; then packages+=(clang); fi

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
