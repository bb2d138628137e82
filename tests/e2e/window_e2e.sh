#!/usr/bin/env bash
# The real program under a virtual X server of its own, driven by xdotool:
# the notice turns teal under the pointer and black over the bare margin, a
# left press on it runs the desktop's opener (a recording xdg-open first on
# PATH) with the provider's address, Shift+Esc leaves the window open and Esc
# ends the process with status 0. The window manager is told of a fixed size,
# no maximise box and the program's icon. Without a display the program says so and
# ends with status 1.
#
# Usage: window_e2e.sh <built miaoyu> <the build's program folder>
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_on_virtual_display 1024x768 "$@"

program=$1
source_folder=$2

pid=
e2e_work_folder pid

e2e_program_folder "$work/program" "$program" "$source_folder"
mkdir -p "$work/bin"

# The desktop's opener, recording each call's arguments on a line.
record=$work/xdg-open.calls
cat >"$work/bin/xdg-open" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>'$record'
EOF
chmod +x "$work/bin/xdg-open"

for platform in "" xcb; do
  status=0
  env -u DISPLAY QT_QPA_PLATFORM="$platform" "$work/program/miaoyu" 2>"$work/no-display.err" || status=$?
  [[ $status == 1 ]] || fail "without a display (platform '$platform') the program ended with status $status, expected 1"
  grep -q "no display" "$work/no-display.err" || fail "without a display the program said: $(<"$work/no-display.err")"
done

PATH="$work/bin:$PATH" "$work/program/miaoyu" &
pid=$!

window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) || fail "the window never appeared"
eval "$(xdotool getwindowgeometry --shell "$window")"  # X, Y, WIDTH, HEIGHT
[[ $WIDTH == 531 && $HEIGHT == 521 ]] || fail "client area ${WIDTH}x${HEIGHT}, expected 531x521"
# What the window manager is told: a fixed size, no maximise, the program's icon.
hints=$(xprop -id "$window" WM_NORMAL_HINTS)
grep -q "minimum size: 531 by 521" <<<"$hints" && grep -q "maximum size: 531 by 521" <<<"$hints" ||
  fail "the window's size is not fixed: $hints"
motif=$(xprop -id "$window" -notype _MOTIF_WM_HINTS)
read -r functions decorations < <(sed -E 's/.*= *[^,]*, *([^,]*), *([^,]*),.*/\1 \2/' <<<"$motif")
((functions & 8 && !(functions & 16) && decorations & 32 && !(decorations & 64))) ||
  fail "the window offers maximise or lacks minimise: $motif"
xprop -id "$window" -notype 32c _NET_WM_ICON | grep -q "_NET_WM_ICON = 16, 16," || fail "the window has no icon"

# The notice's background at window point (x, y), as #RRGGBB.
pixel() {
  import -window root -crop "1x1+$((X + $1))+$((Y + $2))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1
}
# A point of the notice above its line of text.
notice_x=264
notice_y=491
notice_is() { [[ $(pixel "$notice_x" "$notice_y") == "$1" ]]; }
black='#000000'
teal='#008080'

wait_for 5 notice_is "$black" || fail "the notice is $(pixel "$notice_x" "$notice_y") at start, expected black"

xdotool mousemove --window "$window" 264 505
wait_for 5 notice_is "$teal" || fail "the notice is $(pixel "$notice_x" "$notice_y") under the pointer, expected teal"

xdotool mousemove --window "$window" 3 300  # the bare margin left of the controls
wait_for 5 notice_is "$black" || fail "the notice is $(pixel "$notice_x" "$notice_y") over the bare margin, expected black"

xdotool mousemove --window "$window" 100 505 click 1
wait_for 5 test -s "$record" || fail "a press on the notice ran no xdg-open"
calls=$(<"$record")
[[ $calls == "http://yunduowu.example" ]] || fail "xdg-open got '$calls', expected the provider's address"

xdotool windowfocus --sync "$window"
xdotool key shift+Escape
# Once the window has handled a later event, Shift+Esc is behind it.
xdotool mousemove --window "$window" 3 300
wait_for 5 notice_is "$black" || fail "the window stopped answering after Shift+Esc"
kill -0 "$pid" 2>/dev/null || fail "Shift+Esc ended the program"

xdotool key Escape
wait_for 10 eval '! kill -0 "$pid" 2>/dev/null' || fail "Esc did not end the program"
status=0
wait "$pid" || status=$?
pid=
[[ $status == 0 ]] || fail "the program ended with status $status after Esc"
[[ $(wc -l <"$record") == 1 ]] || fail "xdg-open ran $(wc -l <"$record") times for one press"
echo "PASS"
