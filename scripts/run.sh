#!/usr/bin/env bash
# Installs what is missing, builds the program (build-run) and starts it on its simulated adapter.
# A user's build: a warning stays a warning, so a newer compiler's new warning does not stop it.
# Its own build folder, so that it and scripts/test.sh (warnings as errors) do not rebuild
# everything for each other.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTZ_BUILD_TESTS=OFF \
    -DTZ_WARNINGS_AS_ERRORS=OFF >/dev/null
cmake --build build-run --target tz58306
exec build-run/bin/tz58306
