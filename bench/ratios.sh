#!/usr/bin/env bash
# The draw's figures against its read floor, by the clock: CPU-time medians of
# BM_ReadFloor, BM_ComputePanorama and BM_DrawPanorama, their repetitions
# interleaved at random so that the three see the same load, on one core.
#
# Usage: bench/ratios.sh [RUNS [CPU]]   (BUILD_DIR: the build folder, default build)
#   RUNS  runs in a row, each its own process (default 3)
#   CPU   the core to pin to (default 5)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bench=$(cd "${BUILD_DIR:-$root/build}" && pwd)/kzpano-bench
[ -x "$bench" ] || {
    echo "ratios.sh: $bench is not built (cmake --build build)" >&2
    exit 1
}
runs=${1:-3}
cpu=${2:-5}
echo "load before: $(uptime)"
for ((run = 1; run <= runs; ++run)); do
    QT_QPA_PLATFORM=offscreen taskset -c "$cpu" "$bench" \
        --benchmark_filter='^BM_ReadFloor$|^BM_ComputePanorama$|^BM_DrawPanorama$' \
        --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 \
        --benchmark_report_aggregates_only=true 2>/dev/null |
        awk '/_median/ { sub("_median", "", $1); cpu[$1] = $4 }
             END { f = cpu["BM_ReadFloor"]; c = cpu["BM_ComputePanorama"]; d = cpu["BM_DrawPanorama"]
                   printf "floor %.1f us, compute %.1f us, draw %.1f us: compute / floor %.2f, draw / compute %.2f\n",
                          f, c, d, c / f, d / c }'
done
echo "load after:  $(uptime)"
