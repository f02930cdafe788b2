#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench) and runs them offscreen on the simulated adapter,
# then sets the figures beside the goals. Extra arguments go to the benchmark program
# (e.g. --benchmark_filter=ReadAll). Warnings stay warnings unless TZ_WARNINGS_AS_ERRORS=ON (CI).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTZ_BUILD_BENCH=ON \
    -DTZ_BUILD_TESTS=OFF -DTZ_WARNINGS_AS_ERRORS="${TZ_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
cmake --build build-bench --target tz_bench
export QT_QPA_PLATFORM=offscreen
json="build-bench/bench-results.json"
build-bench/bench/tz_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$json" --benchmark_out_format=json "$@"

command -v python3 >/dev/null || exit 0
python3 - "$json" <<'EOF'
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median"}
def per_row_us(name):
    b = runs.get(name)
    return None if b is None else b["per_row"] * 1e6
print("\nMedians against the goals:")
own = {}
for n in (16, 64, 256):
    read_all, bare = per_row_us(f"BM_ReadAll/{n}"), per_row_us(f"BM_BareReadWord/{n}")
    if read_all is not None and bare is not None:
        own[n] = read_all - bare
        print(f"  Read All, {n:3} rows: row's own overhead {own[n]:6.2f} us/row (goal < 25)")
if 16 in own and 256 in own and own[16] > 0:
    print(f"  Read All, row's own overhead at 256 rows against 16: {own[256] / own[16]:.2f} times"
          " (goal <= 1.25)")
for n in (16, 256):
    b = runs.get(f"BM_ReadAll/{n}")
    if b and "repaint_us" in b:
        print(f"  Repaint after Read All, {n:3} rows: {b['repaint_us'] / 1000:.2f} ms")
for n in (256, 2000):
    b = runs.get(f"BM_Close/{n}/iterations:2")
    if b:
        print(f"  Close with {n:4} rows: {b['real_time']:.1f} ms")
start = runs.get("BM_StartUp/256")
if start:
    print(f"  Start-up with 256 registers: {start['real_time']:.1f} ms (goal < 300)")
i2c = runs.get("BM_I2cDevReadWord")
if i2c:
    print(f"  Register read through the i2c-dev control: {i2c['syscalls_per_read']:.2f} system calls"
          f" per read (goal 1), {i2c['real_time']:.3f} us")
tick = runs.get("BM_LogTick/256/manual_time")
if tick:
    print(f"  Log tick beyond Read All, 256 rows: {tick['beyond_read_all_us'] / 1000:.3f} ms"
          " (goal < 1)")
EOF
