#!/usr/bin/env bash
# Runs every command on the samples, the benchmarks' generated file, a broken
# file and a file of awkward names with two builds' programs, and compares
# each run's standard output, standard error, exit code and written files
# byte for byte. Usage: scripts/compare-outputs.sh OLD_BIN_DIR NEW_BIN_DIR
# (each holding kzpano-table, kzpano-export, kzpano-lint, kzpano-align, kzpano-convert;
# NEW_BIN_DIR also kzpano-bench-datafile). Prints each run that differs.
set -uo pipefail
old=$(realpath "$1") new=$(realpath "$2")
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/in"
cp "$here"/samples/*.kzd "$work/in/"
"$new/kzpano-bench-datafile" "$work/in/generated.kzd"
# Malformed lines, a viewpoint beyond the limits, a broken Shift-JIS byte.
printf '高尾山 35.37310 139.14370 599 X\r\n山頂 35.2 139 12 &001\r\n\x82 35.21380 138.43390 3776 &002\r\n尾根 95.00000 139.00000 10 &100\r\n' \
  > "$work/in/broken.kzd"
iconv -f UTF-8 -t SHIFT_JIS > "$work/in/names.kzd" <<'NAMES'
高尾山 35.37310 139.14370 599 X
普通 35.21380 138.43390 3776 &000
半角で終わる  35.21390 138.43400 3770 &001
全角で終わる　 35.21400 138.43410 3760 &002
縦|棒 35.21410 138.43420 3750 &003
引"用 35.21420 138.43430 3740 &004
読,点 35.21430 138.43440 3730 &005
尾根 35.30000 139.00000 1200 &100
尾根 35.30100 139.00200 1250 &101
NAMES

runs=()
for f in "$work"/in/*.kzd; do
  n=$(basename "$f" .kzd)
  runs+=("$n.table|kzpano-table $f"
         "$n.table-vis|kzpano-table $f --visibility --margin 5"
         "$n.table-zoom|kzpano-table $f --zoom 5 --tree-height 10 --refraction 13"
         "$n.svg|kzpano-export $f --format svg"
         "$n.svg-all|kzpano-export $f --format svg --labels all --visibility"
         "$n.csv|kzpano-export $f --format horizon-csv --step 0.5"
         "$n.landscape|kzpano-export $f --format stellarium --visibility --output OUT/landscape"
         "$n.lint|kzpano-lint $f"
         "$n.lint-json|kzpano-lint $f --format json"
         "$n.align|kzpano-align $f --target 0 --year 2024 --body sun"
         "$n.stdin|kzpano-table - < $f"
         "$n.geojson|kzpano-convert $f --to geojson"
         "$n.convert-csv|kzpano-convert $f --to csv --visibility")
done
takao=$work/in/takao-fuji.kzd
runs+=("limit.viewpoint|kzpano-table $takao --viewpoint 95 139 0"
       "limit.tree|kzpano-export $takao --format svg --tree-height 2000000"
       "limit.divisor|kzpano-lint $takao --refraction 0.0000001"
       "limit.site|kzpano-align - --at 2026-12-21T16:00:00+09:00 --site 95 139 0"
       "limit.margin|kzpano-table $takao --visibility --margin -1")
runs+=("wrong.none|kzpano-table"
       "wrong.option|kzpano-export x --bogus"
       "wrong.value|kzpano-table x --zoom 7"
       "wrong.lint|kzpano-lint"
       "wrong.align|kzpano-align x --target"
       "help|kzpano-lint --help"
       "version|kzpano-align --version")

differ=0
for run in "${runs[@]}"; do
  name=${run%%|*} line=${run#*|}
  for side in old new; do
    dir=$work/$side/$name
    mkdir -p "$dir"
    bin=${!side}
    (cd "$dir" && eval "$bin/${line//OUT/$dir}" < /dev/null > "$dir/stdout" 2> "$dir/stderr"; echo $? > "$dir/rc")
    # Paths in the texts name each side's own folder.
    find "$dir" -type f -exec sed -i "s|$work/$side|WORK|g" {} +
  done
  if ! diff -r -q "$work/old/$name" "$work/new/$name" > /dev/null; then
    differ=$((differ + 1))
    echo "differs: $name ($line)"
    diff -r "$work/old/$name" "$work/new/$name" | head -${DIFF_LINES:-6}
  fi
done
echo "${#runs[@]} runs, $differ differ"
