#!/usr/bin/env bash
# Drives the real window under Xvfb as a user would, with mouse and keyboard: START, then
# Save As through the menu's access keys, then Exit. Checks the saved listing against
# solariv-sweep byte for byte and leaves a screenshot of the window in docs/screenshot.png.
# Needs a built tree (scripts/build.sh) and the packages of scripts/setup.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

export DISPLAY=:77
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
sleep 1
"$root/build/app/solariv" &
app=$!
for _ in $(seq 50); do
  xdotool search --name "sayuno" >/dev/null 2>&1 && break
  sleep 0.2
done
window=$(xdotool search --name "sayuno" | head -n 1)
xdotool windowfocus --sync "$window"
sleep 0.5
import -window root "$work/empty.png"

# START: the button's middle, client position (328 + 76, 480 + 24) below the menu bar.
eval "$(xdotool getwindowgeometry --shell "$window")"
menu=$(( $(xwininfo -id "$window" | awk '/Height:/ {print $2}') - 553 ))
xdotool mousemove $((X + 404)) $((Y + menu + 504)) click 1
sleep 4
import -window root "$work/curve.png"
convert "$work/curve.png" -crop "$((WIDTH))x$((HEIGHT))+$X+$Y" "$root/docs/screenshot.png"

# Save As: Alt+F, A, type the name, Enter.
xdotool key alt+f
sleep 0.5
xdotool key a
sleep 1.5
xdotool type --delay 20 "$work/listing.txt"
xdotool key Return
sleep 1
"$root/build/cli/solariv-sweep" | sed 's/$/\r/' > "$work/expected.txt"
cmp "$work/listing.txt" "$work/expected.txt"
echo "saved listing: $(wc -l < "$work/listing.txt") lines, byte for byte as expected"

# Exit: Alt+F, X. Without a window manager nobody hands the focus back after the dialog.
xdotool windowfocus --sync "$window"
xdotool key alt+f
sleep 0.5
xdotool key x
for _ in $(seq 25); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$app" 2>/dev/null; then
  echo "the window did not end on Exit" >&2
  exit 1
fi
wait "$app" && echo "ended on Exit with status 0"
