#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on its simulated adapter.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTZ_BUILD_TESTS=OFF >/dev/null
cmake --build build --target tz58306
exec build/bin/tz58306
