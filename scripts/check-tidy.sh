#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over the program's own sources (src/), using
# the compile commands of the tests' build (build/, configured here as scripts/test.sh does if
# needed). Exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTZ_WARNINGS_AS_ERRORS=ON >/dev/null
if find src -name '*.cpp' -print0 | sort -z |
    xargs -0 -n 1 -P "$(nproc)" clang-tidy -p build --quiet \
        2> >(grep -v '^[0-9]* warnings\? generated\.$' >&2); then
    echo "clang-tidy: clean."
else
    echo "clang-tidy: findings above."
    exit 1
fi
