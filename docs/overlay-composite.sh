#!/usr/bin/env bash
# Makes docs/overlay-composite.jpg: kzpano-overlay on a photo drawn for the
# purpose from takao-fuji.kzd by docs/overlay-photo.sh (Fuji and the two
# ridges as silhouettes), the panorama laid over it.
# Re-run it after changing the overlay.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh imagemagick
make build >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 剣ヶ峰 and the west end of the 道志 ridge where a camera turned by 1.5° puts them.
matches=(--match 6:806.5,187.1 --match 100:510.2,654.5)

docs/overlay-photo.sh "$work/photo.jpg" "${matches[@]}"
build/kzpano-overlay "$work/photo.jpg" samples/takao-fuji.kzd "${matches[@]}" --output docs/overlay-composite.jpg
