#!/usr/bin/env bash
# The draw's figures against its read floor, by the clock: BM_DrawRatios runs
# the floor, the computation and the draw in turn, each timed alone, so that
# the three meet the same speed of a machine whose speed drifts; these are the
# medians of its repetitions, one process a run, on one core.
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
    QT_QPA_PLATFORM=offscreen taskset -c "$cpu" "$bench" --benchmark_filter='^BM_DrawRatios$' \
        --benchmark_repetitions=9 --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true 2>/dev/null |
        awk '/_median/ { for (i = 1; i <= NF; ++i) if (split($i, kv, "=") == 2) value[kv[1]] = kv[2]
                         printf "floor %.1f us, compute %.1f us, draw %.1f us: compute / floor %.2f, draw / compute %.2f\n",
                                value["floor_us"], value["compute_us"], value["draw_us"], value["compute/floor"], value["draw/compute"] }'
done
echo "load after:  $(uptime)"
