#!/usr/bin/env bash
# clang-tidy with .clang-tidy over every source in the build's compile
# database (the program, the tests and the benchmarks), in parallel; any
# finding fails. Usage: scripts/tidy.sh [BUILD_DIR], JOBS=N to limit the jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
run-clang-tidy-14 -p "$build" -j "${JOBS:-$(nproc)}" -quiet "$PWD/(src|tests|bench|fuzz)/" > "$build/tidy.log" 2>&1 || {
  grep -E '(warning|error):' "$build/tidy.log" | sort -u
  echo "clang-tidy: findings above (whole output in $build/tidy.log)" >&2
  exit 1
}
