#!/usr/bin/env bash
# The real program on a plain desktop and on one scaled by two (QT_SCALE_FACTOR=2,
# then Xft.dpi 192): the window keeps its proportions, twice as large, and the
# same choice, captions and Save write the same export bytes, since the boards
# draw in the screen's logical dpi.
#
# Usage: scaled_export_e2e.sh <built miaoyu> <the build's program folder>
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_on_virtual_display 1600x1200 "$@"

program=$1
source_folder=$2

pid=
holder=
e2e_work_folder pid holder

# The X server forgets the root window's resources when its last client
# leaves; one idle client keeps them for the whole run.
xev -root >/dev/null 2>&1 &
holder=$!

mkdir -p "$work/bin"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

# Runs the program, with the given environment settings, in a fresh folder at
# the given scale: chooses the first template, types two captions, saves, and
# leaves the export at $work/<name>.bmp.
export_at() {
  local name=$1 scale=$2
  shift 2
  local folder=$work/$name
  e2e_program_folder "$folder" "$program" "$source_folder"

  env "$@" "$folder/miaoyu" &
  pid=$!
  local window
  window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) || fail "$name: no window"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [[ $WIDTH == $((531 * scale)) && $HEIGHT == $((521 * scale)) ]] ||
    fail "$name: window ${WIDTH}x${HEIGHT}, expected $((531 * scale))x$((521 * scale))"
  click() { xdotool mousemove --window "$window" $(($1 * scale)) $(($2 * scale)) click 1; }
  click 100 50  # the first template
  click 100 264 # 编辑框1
  xdotool type --delay 20 "Monday again"
  click 100 312 # 编辑框2
  xdotool type --delay 20 "Only Wednesday"
  click 100 450 # 按钮2, Save
  local export_file=$folder/这是导出图片.jpg
  wait_for 10 test -s "$export_file" || fail "$name: Save wrote no export"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
  cp "$export_file" "$work/$name.bmp"
}

export_at plain 1 QT_SCALE_FACTOR=1
export_at scale-factor 2 QT_SCALE_FACTOR=2
xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t192')"
export_at xft-dpi 2

cmp -s "$work/plain.bmp" "$work/scale-factor.bmp" || fail "the export at QT_SCALE_FACTOR=2 differs from the plain one"
cmp -s "$work/plain.bmp" "$work/xft-dpi.bmp" || fail "the export at Xft.dpi 192 differs from the plain one"
echo "PASS"
