#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
# --sanitize: the same in a separate build with AddressSanitizer and UndefinedBehaviorSanitizer.
# Warnings are errors here, as in CI.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTZ_BUILD_TESTS=ON -DTZ_WARNINGS_AS_ERRORS=ON)
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-asan
    flags=(-DCMAKE_BUILD_TYPE=Debug -DTZ_SANITIZE=ON -DTZ_BUILD_TESTS=ON -DTZ_WARNINGS_AS_ERRORS=ON)
    export ASAN_OPTIONS="abort_on_error=1:halt_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
export QT_QPA_PLATFORM=offscreen
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir"
ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$(nproc)"
