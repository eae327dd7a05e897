#!/usr/bin/env bash
# Makes docs/main-window.png: starts kzpano under Xvfb in samples/, opens
# takao-fuji.kzd through the program's own dialog by keyboard, draws, and
# photographs the main window; then docs/visibility-window.png: the
# visibility window below it with 剣ヶ峰 chosen and marked in the picture;
# then docs/terrain-window.png: the same draw over the generated elevation model.
# Re-run it after changing the windows.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh xdotool imagemagick
make build >/dev/null

display=:97
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
program=
trap 'kill $program $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
sleep 1

(cd samples && exec ../build/kzpano) >/dev/null 2>&1 &
program=$!
window=$(xdotool search --sync --name 'KZPANO01' | head -n 1)
sleep 1
xdotool mousemove --window "$window" 300 20
keys() { xdotool key --delay 150 "$@"; sleep 0.8; }

keys alt+f o                       # データファイルのオープン
xdotool type --delay 60 'takao-fuji.kzd'
keys Return                        # OK: the viewpoint fills the fields
keys alt+d e                       # 描画実行
import -window "$window" docs/main-window.png
echo "wrote docs/main-window.png"

keys alt+a v                       # 解析 → 見え方の判定
keys Down Down Down Down Down Down # the seventh row: 剣ヶ峰, ringed in the picture
eval "$(xdotool getwindowgeometry --shell "$window")"
left=$X top=$Y bottom=$((Y + HEIGHT))
visibility=$(xdotool search --name '見え方の判定' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$visibility")"
right=$((X + WIDTH)) top=$((Y < top ? Y : top)) bottom=$((Y + HEIGHT > bottom ? Y + HEIGHT : bottom))
import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage docs/visibility-window.png
echo "wrote docs/visibility-window.png"

keys Escape                        # the visibility window closes
keys alt+a t                       # 解析 → 地形データ
xdotool type --delay 60 'terrain/generated-takao-fuji.tif'
keys Return                        # OK: the model is chosen
keys alt+d e                       # 描画実行: the terrain's lines under the list's
import -window "$window" docs/terrain-window.png
echo "wrote docs/terrain-window.png"
