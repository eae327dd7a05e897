#!/usr/bin/env bash
# Runs every libFuzzer harness of a fuzz build (make fuzz) side by side for
# SECONDS each, on corpora kept in BUILD_DIR/corpus and seeded from samples/.
# A finding stops its harness and is kept as BUILD_DIR/findings/HARNESS-*;
# the script then prints the harness's report and fails. FUZZ_FLAGS adds
# libFuzzer flags: "-fork=1 -ignore_crashes=1" goes on past the findings
# (the script still fails at the end).
# usage: [FUZZ_FLAGS=...] scripts/fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1 seconds=$2

seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{data-file-reader,number-texts,draw-computation,data-check,dem-xml} "$build"/{corpus,findings,logs}
cp fuzz/seeds/*.xml "$seeds/dem-xml/"

for sample in samples/*.kzd; do
  name=$(basename "$sample" .kzd)
  cp "$sample" "$seeds/data-file-reader/"
  cp "$sample" "$seeds/data-check/"
  # The draw takes six field lines before the file: the sample's own viewpoint, the default options, zoom R.
  viewpoint=$(LC_ALL=C awk '$NF == "X" { print $2; print $3; print $4 }' "$sample" | tail -n 3)
  { printf '%s\n' "$viewpoint" 0 14.7 0; cat "$sample"; } >"$seeds/draw-computation/$name"
  # Every field of every line is a number text, or something that must not read as one.
  LC_ALL=C tr ' \r' '\n\n' <"$sample" | LC_ALL=C sort -u | while IFS= read -r field; do
    [ -n "$field" ] && printf '%s' "$field" >"$seeds/number-texts/$(printf '%s' "$field" | md5sum | cut -c1-16)"
  done
done

started=$build/logs/started
touch "$started"
declare -A dictionary=([data-file-reader]=data-file [number-texts]=number-texts [draw-computation]=data-file
  [data-check]=data-file [dem-xml]=dem-xml)
declare -A pid
for harness in data-file-reader number-texts draw-computation data-check dem-xml; do
  mkdir -p "$build/corpus/$harness"
  # shellcheck disable=SC2086 # FUZZ_FLAGS holds several flags
  "$build/fuzz/kzpano-fuzz-$harness" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 ${FUZZ_FLAGS:-} \
    -dict="fuzz/${dictionary[$harness]}.dict" -artifact_prefix="$build/findings/$harness-" \
    "$build/corpus/$harness" "$seeds/$harness" >"$build/logs/$harness.log" 2>&1 &
  pid[$harness]=$!
done

failed=0
for harness in data-file-reader number-texts draw-computation data-check dem-xml; do
  status=0
  wait "${pid[$harness]}" || status=$?
  last=$(grep -E '^#[0-9]+.* cov: ' "$build/logs/$harness.log" | tail -n 1)
  findings=$(find "$build/findings" -name "$harness-*" -newer "$started" | wc -l)
  echo "$harness: ${last:-no coverage line}; findings: $findings"
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    failed=1
    echo "$harness: FAILED, see $build/logs/$harness.log and $build/findings/" >&2
    grep -vE '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse|INITED)' "$build/logs/$harness.log" | tail -n 40 >&2
  fi
done
exit "$failed"
