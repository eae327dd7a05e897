#!/usr/bin/env bash
# Instructions per iteration of the read floor, the computation and the draw
# (of the same picture, and of one that changes every time), counted by callgrind: unlike the clock, the same on a busy machine.
#
# Usage: bench/instructions.sh          (BUILD_DIR: the build folder, default build)
#
# Each benchmark runs twice under callgrind, counting only inside its own
# function: once for a single iteration and once for many. The difference
# divided by the difference in iterations leaves out what only the first
# iteration does (tables built once, buffers grown once).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${BUILD_DIR:-$root/build}" && pwd)
bench=$build/kzpano-bench
command -v valgrind >/dev/null || {
    echo "instructions.sh: valgrind is not installed (apt-get install valgrind)" >&2
    exit 1
}
[ -x "$bench" ] || {
    echo "instructions.sh: $bench is not built (cmake --build build)" >&2
    exit 1
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Prints "<instructions> <iterations>" of one callgrind run of benchmark $1 for at least $2 seconds,
# counted inside the functions named by pattern $4; an iteration is a call of $3 within the benchmark, from it or from a function it calls (Google Benchmark
# runs the function more than once; only calls made inside it are collected).
count() {
    local name=$1 seconds=$2 callee=$3 within=$4 out=$tmp/callgrind.out
    QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$out" --compress-strings=no \
        --toggle-collect="$within" "$bench" --benchmark_filter="^$name\$" --benchmark_min_time="$seconds" \
        >/dev/null 2>&1
    awk -v callee="$callee" '
        /^summary:/ { instructions = $2 }
        # The callee itself, not a lambda inside it: its name starts the line.
        /^cfn=/ { name = $0; sub(/^cfn=(\([0-9]+\) )?/, "", name); counting = index(name, callee) == 1 && name !~ /\{lambda/ }
        /^calls=/ { if (counting) { split($0, c, "[= ]"); iterations += c[2] }; counting = 0 }
        END { print instructions, iterations }' "$out"
}

declare -A perIteration
# The function whose calls are counted: the draw benchmarks hand over to DrawAndPaint
# with a jump, so that callgrind never sees their own functions run.
declare -A within=([BM_ReadFloor]="*BM_ReadFloor(*" [BM_ComputePanorama]="*BM_ComputePanorama(*"
    [BM_DrawPanorama]="*DrawAndPaint<*" [BM_DrawChangingPanorama]="*DrawAndPaint<*")
declare -A callee=([BM_ReadFloor]="QIODevice::readAll()" [BM_ComputePanorama]="DrawDataFile("
    [BM_DrawPanorama]="PaintPanorama(" [BM_DrawChangingPanorama]="PaintPanorama(")
for name in BM_ReadFloor BM_ComputePanorama BM_DrawPanorama BM_DrawChangingPanorama; do
    read -r once onceIterations < <(count "$name" 0 "${callee[$name]}" "${within[$name]}")
    read -r many manyIterations < <(count "$name" 2 "${callee[$name]}" "${within[$name]}")
    perIteration[$name]=$(((many - once) / (manyIterations - onceIterations)))
    printf '%-20s %12d instructions per iteration\n' "$name" "${perIteration[$name]}"
done
awk -v f="${perIteration[BM_ReadFloor]}" -v c="${perIteration[BM_ComputePanorama]}" \
    -v d="${perIteration[BM_DrawPanorama]}" -v p="${perIteration[BM_DrawChangingPanorama]}" \
    'BEGIN { printf "compute / floor %.2f, draw / compute %.2f, changing draw / compute %.2f\n", c / f, d / c, p / c }'
