#!/usr/bin/env bash
# Makes docs/photo-window.png: kzpano under Xvfb draws takao-fuji.kzd, opens
# the photo of docs/overlay-photo.sh in 解析 → 写真と重ねる, and matches
# 剣ヶ峰 and the west end of the 道志 ridge by keyboard and two clicks.
# Re-run it after changing the window.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh xdotool imagemagick
make build >/dev/null

work=$(mktemp -d)
display=:96
Xvfb "$display" -screen 0 1600x1000x24 >/dev/null 2>&1 &
xvfb=$!
program=
trap 'kill $program $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display
# Where a camera turned by 1.5° puts the two points in the 1600 × 900 photo.
first=(6 806.5 187.1)
second=(100 510.2 654.5)
docs/overlay-photo.sh "$work/photo.jpg" --match "${first[0]}:${first[1]},${first[2]}" \
  --match "${second[0]}:${second[1]},${second[2]}"
cp samples/takao-fuji.kzd "$work/"
sleep 1

root=$PWD
(cd "$work" && exec "$root/build/kzpano") >/dev/null 2>&1 &
program=$!
main=$(xdotool search --sync --name 'KZPANO01' | head -n 1)
sleep 1
xdotool mousemove --window "$main" 300 20
keys() { xdotool key --delay 150 "$@"; sleep 0.8; }

keys alt+f o                       # データファイルのオープン
xdotool type --delay 60 'takao-fuji.kzd'
keys Return
keys alt+d e                       # 描画実行
keys alt+a p                       # 解析 → 写真と重ねる
xdotool type --delay 60 'photo.jpg'
keys Return
window=$(xdotool search --sync --name '写真と重ねる' | head -n 1)
xdotool windowmove --sync "$window" 0 0
sleep 1

# The photo is fitted into the view, whose own grey shows around it: the view is where that
# grey is, specks of it in the rest of the window eroded away (by 2 pixels) and added back.
import -window "$window" "$work/window.png"
read -r width height left top < <(convert "$work/window.png" -fill black +opaque '#808080' -fill white \
  -opaque '#808080' -morphology Erode Square:2 -trim -format '%w %h %X %Y\n' info: | tr -d '+' |
  awk '{ print $1 + 4, $2 + 4, $3 - 2, $4 - 2 }')
click() {  # point row (Down presses from the last one), photo x, photo y
  keys $(printf 'Down %.0s' $(seq "$1"))
  read -r x y < <(awk -v w="$width" -v h="$height" -v l="$left" -v t="$top" -v px="$2" -v py="$3" 'BEGIN {
    s = w / 1600 < h / 900 ? w / 1600 : h / 900
    printf "%d %d\n", l + (w - 1600 * s) / 2 + px * s, t + (h - 900 * s) / 2 + py * s }')
  xdotool mousemove --window "$window" "$x" "$y" click 1
  sleep 0.8
}
click 6 "${first[1]}" "${first[2]}"    # the seventh row: 剣ヶ峰
click 6 "${second[1]}" "${second[2]}"  # six rows on: 道志稜線１, point 100
xdotool mousemove --window "$window" 5 5
sleep 0.5
import -window "$window" docs/photo-window.png
echo "wrote docs/photo-window.png"
