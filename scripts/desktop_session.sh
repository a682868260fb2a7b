#!/usr/bin/env bash
# Drives the real window under Xvfb and a window manager (openbox) as a user would, with mouse
# and keyboard: START; the About box opened from the menu, covered by the main window, brought
# back, closed with Alt+F4 and with its title bar's close button, the keyboard focus back in the
# box that had it; Save As through the menu's access keys; the analysis window opening the saved
# listing, fitting it and writing the fit into the input boxes; a dark curve on the logarithmic
# current axis with its residuals, and a module's curve in the generator view; Exit. Checks the
# saved listing against solariv-sweep byte for byte and leaves screenshots in docs/.
# Needs a built tree (scripts/build.sh) and the packages of scripts/setup.sh.
# SCREEN (default 1024x768) sets the screen's size, SHOTS (default docs/) where the screenshots
# go and SESSION_DISPLAY (default :77) the X display, so that a session on a larger screen can
# run beside one that renews docs/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
shots=${SHOTS:-$root/docs}
mkdir -p "$shots"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
# Settings of its own: the windows open at their first run's places and sizes, whatever other
# runs have kept.
export XDG_CONFIG_HOME="$work/config"

# The main window's layout, as TForm1 lays it out: client area below the menu bar, and the
# controls the session uses, at their middles.
client_height=553
start_button=(404 504)  # START: 328 + 153/2, 480 + 49/2
edit3=(148 154)         # Rs:    96 + 105/2, 144 + 20/2
chart=(484 220)         # a point of the chart: 328 + 156, 64 + 156

export DISPLAY=${SESSION_DISPLAY:-:77}
Xvfb "$DISPLAY" -screen 0 "${SCREEN:-1024x768}x24" -nolisten tcp >/dev/null 2>&1 &
until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done
openbox >/dev/null 2>&1 &
# Ready once it announces what it supports, window activation among them.
until xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW; do sleep 0.1; done

# shown_window NAME: the window of that title, once it is shown (a minute at most).
shown_window() {
  timeout 60 xdotool search --sync --onlyvisible --name "$1" | head -n 1 | grep . ||
    { echo "no window \"$1\" appeared" >&2; exit 1; }
}

"$root/build/app/solariv" &
app=$!
window=$(shown_window "sayuno")
xdotool windowactivate --sync "$window"
# The client area's place on the screen (xdotool's own position counts the frame's title bar).
read -r X Y HEIGHT < <(xwininfo -id "$window" |
  awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Height:/ {h=$2} END {print x, y, h}')
menu=$((HEIGHT - client_height))
click() { xdotool mousemove --sync $((X + $1)) $((Y + menu + $2)) click 1; }
shot() { import -window root "$shots/$1"; }
about_box() { shown_window "バージョン情報"; }
active() { [ "$(xdotool getactivewindow)" = "$1" ]; }
hidden() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
# expect MESSAGE CHECK...: waits for the check to hold, else fails after a minute: a bound
# against hanging on a busy machine, not a time the session relies on.
expect() {
  local message=$1
  shift
  for _ in $(seq 600); do "$@" && return 0; sleep 0.1; done
  echo "$message" >&2
  exit 1
}

click "${start_button[@]}"
import -frame -window "$window" "$shots/screenshot.png"

# The About box: a window of its own, in front when opened, behind when the main window is
# clicked, in front again from the menu.
click "${edit3[@]}"
xdotool key End
xdotool key alt+h Return
about=$(about_box)
shot about_box.png
click "${chart[@]}"
expect "main window not in front" active "$window"
shot about_box_covered.png
xdotool key alt+h Return
expect "About box not brought back" active "$about"

# Alt+F4 hides it; the focus returns to the Rs box, where typing goes on.
xdotool key alt+F4
expect "Alt+F4 left the About box open" hidden "バージョン情報"
expect "focus not back in the window" active "$window"
xdotool type "0"
shot focus_back.png

# The title bar's close button hides it too.
xdotool key alt+h Return
about=$(about_box)
read -r AX AY AW < <(xwininfo -id "$about" |
  awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} END {print x, y, w}')
xdotool mousemove --sync $((AX + AW - 8)) $((AY - 10))
shot close_button.png
xdotool click 1
expect "the close button left the About box open" hidden "バージョン情報"
expect "focus not back after the close button" active "$window"

# Save As: Alt+F, A, type the name, Enter. The listing holds the one run above (the Rs typed
# since changes nothing already listed).
xdotool key alt+f a
dialog=$(shown_window "名前を付けて保存")
expect "the save dialog has no focus" active "$dialog"
shot save_dialog.png
xdotool type --delay 20 "$work/listing.txt"
xdotool key Return
# The save replaces the file in one rename, so a file that is there is whole.
expect "listing not saved" test -s "$work/listing.txt"
expect "focus not back after Save As" active "$window"
"$root/build/cli/solariv-sweep" | sed 's/$/\r/' > "$work/expected.txt"
cmp "$work/listing.txt" "$work/expected.txt"
echo "saved listing: $(wc -l < "$work/listing.txt") lines, byte for byte as expected"

# The analysis window: Alt+T, A. Its red curve is the input boxes' cell, Rs now 100 Ω; the
# listing saved above (Rs 10 Ω) is opened with Alt+O, fitted with Alt+F, and its curves saved
# with Alt+C: the fitted cell's column is filled.
xdotool key alt+t a
analysis=$(shown_window "I-V 解析")
expect "the analysis window is not in front" active "$analysis"
save_curves() {
  xdotool key alt+c
  expect "the curves dialog has no focus" active "$(shown_window "曲線を保存")"
  xdotool type --delay 20 "$work/$1"
  xdotool key Return
  expect "curves not saved" test -s "$work/$1"
  expect "focus not back in the analysis window" active "$analysis"
}
xdotool key alt+o
expect "the open dialog has no focus" active "$(shown_window "実測データを開く")"
xdotool type --delay 20 "$work/listing.txt"
xdotool key Return
expect "focus not back after opening the curve" active "$analysis"
xdotool key alt+f
save_curves fitted.csv
# The saved curves: "V,I exact,I fit" with CR LF line ends.
column() { tr -d '\r' < "$work/$1" | awk -F, -v c="$2" 'NR > 1 { print $c }'; }
[ -n "$(column fitted.csv 3)" ] || { echo "no fit" >&2; exit 1; }
import -frame -window "$analysis" "$shots/analysis_fit.png"
# Alt+P writes the fitted cell into the input boxes: the exact curve is the fitted one.
xdotool key alt+p
save_curves applied.csv
[ "$(column applied.csv 2)" = "$(column applied.csv 3)" ] ||
  { echo "the input boxes do not hold the fitted cell" >&2; exit 1; }
echo "analysis: curve opened, fitted, applied"
shot analysis.png

open_curve() {
  xdotool key alt+o
  expect "the open dialog has no focus" active "$(shown_window "実測データを開く")"
  xdotool type --delay 20 "$work/$1"
  xdotool key Return
  expect "focus not back after opening $1" active "$analysis"
}
save_image() {
  xdotool key alt+i
  expect "the image dialog has no focus" active "$(shown_window "画像を保存")"
  xdotool type --delay 20 "$work/$1"
  xdotool key Return
  expect "image not saved" test -s "$work/$1"
  expect "focus not back after saving the image" active "$analysis"
}
# svg_has FILE TEXT: the saved image holds TEXT as one of its texts.
svg_has() { grep -qF ">$2<" "$work/$1" || { echo "$1 has no \"$2\"" >&2; exit 1; }; }

# A dark curve (the input boxes' cell without light, Rs left out, a 1 % ripple as noise; I in mA):
# it opens on the logarithmic current axis, and its fit's residuals show in % under the chart.
awk 'BEGIN { for (k = 0; k <= 60; k++) { V = 0.7 * k / 60
  I = 5e-14 * (exp(V / 0.025861) - 1) + V / 5e4
  printf "%.6f %.9g\n", V, 1000 * I * (1 + 0.01 * sin(3 * k)) } }' > "$work/dark.txt"
open_curve dark.txt
xdotool key alt+f
save_image dark.svg
svg_has dark.svg "電流 |I| [mA]"
svg_has dark.svg "残差 [%]"
svg_has dark.svg "実測 dark.txt (I = 0 の 1 点は対数軸に描けません)"
import -frame -window "$analysis" "$shots/analysis_dark_log.png"
echo "analysis: dark curve on decades, with its residuals"

# A 60-cell module's curve from solariv-exact, in A, the generator view (Alt+G), the exact curve
# of the cell in the input boxes hidden (Alt+E), fitted.
"$root/build/cli/solariv-exact" --points 60 243 0.035 0.3 300 1e-12 60 300 |
  awk '$1 ~ /^[0-9.]+$/ && NF == 2' > "$work/module.txt"
open_curve module.txt
xdotool key alt+g alt+e alt+f
save_image module.svg
svg_has module.svg "電流 I [A] (発電で正)"
svg_has module.svg "実測 module.txt"
import -frame -window "$analysis" "$shots/analysis_module_generator.png"
echo "analysis: module in A, generator view"

# Exit from the main window's menu, Alt+F, X, closes both windows.
xdotool windowactivate --sync "$window"
xdotool key alt+f x
ended() { ! kill -0 "$app" 2>/dev/null; }
expect "the window did not end on Exit" ended
wait "$app" && echo "ended on Exit with status 0"
