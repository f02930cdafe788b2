#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need; quick when present.
set -euo pipefail
pkgs=(cmake ninja-build g++ clang libclang-rt-dev clang-format clang-tidy qt6-base-dev libgtest-dev
      libgmock-dev libbenchmark-dev fonts-dejavu-core)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
