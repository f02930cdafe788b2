#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz) and runs each for SECONDS (default 60)
# from its seed corpus in fuzz/corpus/<target>/. The seeds are copied to a scratch folder, so a
# run adds nothing to the repository; a finding's input is kept in the scratch folder, whose path
# is printed, and the script exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
bash scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTZ_BUILD_FUZZ=ON -DTZ_BUILD_TESTS=OFF -DTZ_WARNINGS_AS_ERRORS=ON >/dev/null
targets=()
for src in fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build build-fuzz --target "${targets[@]}"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tz-fuzz.XXXXXX")"
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=()
for t in "${targets[@]}"; do
    mkdir -p "$scratch/corpus/$t" "$scratch/artifacts/$t"
    [ -d "fuzz/corpus/$t" ] && cp -r "fuzz/corpus/$t/." "$scratch/corpus/$t/"
    # Leaks are findings, except in targets that start Qt's GUI: its font set-up leaks once.
    leaks=1
    grep -q QApplication "fuzz/$t.cpp" && leaks=0
    echo "== $t: ${seconds}s"
    if ! ASAN_OPTIONS="detect_leaks=$leaks:abort_on_error=1" "build-fuzz/fuzz/$t" \
        -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$scratch/artifacts/$t/" "$scratch/corpus/$t" \
        >"$scratch/$t.log" 2>&1; then
        failed+=("$t")
        tail -n 40 "$scratch/$t.log"
    else
        grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$scratch/$t.log" || true
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "Findings in: ${failed[*]} (inputs and logs in $scratch)"
    exit 1
fi
rm -rf "$scratch"
echo "No findings."
