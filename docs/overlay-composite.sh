#!/usr/bin/env bash
# Makes docs/overlay-composite.jpg: kzpano-overlay on a photo drawn for the
# purpose from takao-fuji.kzd. A first run over a bare sky with two matches
# gives every point's pixel; ImageMagick paints Fuji and the two ridges as
# silhouettes there; a second run lays the panorama over that photo.
# Re-run it after changing the overlay.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh imagemagick
make build >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
size=1600x900
# 剣ヶ峰 and the west end of the 道志 ridge where a camera turned by 1.5° puts them.
matches=(--match 6:806.5,187.1 --match 100:510.2,654.5)

convert -size "$size" gradient:'#6f9fd8-#dfe9f2' "$work/sky.jpg"
build/kzpano-overlay "$work/sky.jpg" samples/takao-fuji.kzd "${matches[@]}" --points "$work/points.csv"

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
  -quality 92 "$work/photo.jpg"

build/kzpano-overlay "$work/photo.jpg" samples/takao-fuji.kzd "${matches[@]}" --output docs/overlay-composite.jpg
