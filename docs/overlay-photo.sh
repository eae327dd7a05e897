#!/usr/bin/env bash
# Draws the photo the overlay's pictures are made on into $1 (a JPEG): a first
# kzpano-overlay run over a bare sky with the matches given after $1 yields
# every point's pixel of takao-fuji.kzd; ImageMagick paints Fuji and the two
# ridges as silhouettes there. Needs the build and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$1
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
size=1600x900
convert -size "$size" gradient:'#6f9fd8-#dfe9f2' "$work/sky.jpg"
build/kzpano-overlay "$work/sky.jpg" samples/takao-fuji.kzd "$@" --points "$work/points.csv"

# One filled outline per line of points, closed along the bottom of the photo.
outline() {
  awk -F, -v from="$1" -v to="$2" -v h=900 '
    NR > 1 && $1 >= from && $1 <= to && $3 != "" { pts = pts sprintf(" %.1f,%.1f", $3, $4); if (first == "") first = $3; last = $3 }
    END { printf "%.1f,%d%s %.1f,%d", first, h, pts, last, h }' "$work/points.csv"
}
convert "$work/sky.jpg" \
  -fill '#aab4c4' -draw "polygon $(outline 0 11)" \
  -fill '#e8edf3' -draw "polygon $(outline 4 8)" \
  -fill '#3d5236' -draw "polygon $(outline 200 207)" \
  -fill '#2c3d29' -draw "polygon $(outline 100 110)" \
  -quality 92 "$out"
