#!/usr/bin/env bash
# The real program on desktops scaled by 1, 1.5 and 2 (QT_SCALE_FACTOR), with
# a photo template chosen: the preview shows the picture at the screen's own
# resolution (no column or row of device pixels repeats its neighbour, as
# enlarged board pixels would), the notice's text spans its label and the
# headings' characters are inside theirs, and the window tells the desktop the
# class its desktop entry names. Save writes the same bytes at every scale.
#
# Usage: scaled_preview_e2e.sh <built miaoyu> <the build's program folder>
# With MIAOYU_E2E_SHOTS set to a folder, the window's pictures are left there
# as preview-<percent>.png.
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_on_virtual_display 1600x1200 "$@"

program=$1
source_folder=$2

pid=
e2e_work_folder pid

e2e_program_folder "$work/program" "$program" "$source_folder"
mkdir -p "$work/bin"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
export_file=$work/program/这是导出图片.jpg
# The rocket: a 640 x 427 photo, wider than the preview's 306 board pixels
# and its 612 device pixels at factor 2, so it is shrunk at every scale.
rocket_row=5
grep -q '^url=rocket.jpg' "$work/program/pz.ini" || fail "the sample catalogue has no rocket.jpg"

# Checks one screen shot of the window at a scale; prints its figures.
check_shot() {
  python3 - "$1" "$2" "$3" "$4" <<'PY'
import sys
path, scale, width, height = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
data = open(path, 'rb').read()
assert len(data) == width * height * 3, (len(data), width, height)
def px(x, y):
    i = 3 * (y * width + x)
    return data[i:i + 3]
def edge(v):  # which device pixel a window coordinate starts
    return int(v * scale + 0.5)
failures = []

# The preview board's drawing area, 221..527 by 8..487 in window pixels; the
# picture is where it differs from the board's background colour.
left, right, top, bottom = edge(221), edge(527), edge(8), edge(487)
background = px(left, top)
rows = [y for y in range(top, bottom) if any(px(x, y) != background for x in range(left, right, 7))]
cols = [x for x in range(left, right) if any(px(x, y) != background for y in range(top, bottom, 7))]
if not rows or not cols:
    failures.append('no picture on the preview board')
else:
    y0, y1, x0, x1 = rows[0] + 1, rows[-1], cols[0] + 1, cols[-1]
    same_cols = sum(all(px(x, y) == px(x - 1, y) for y in range(y0, y1)) for x in range(x0 + 1, x1))
    same_rows = sum(all(px(x, y) == px(x, y - 1) for x in range(x0, x1)) for y in range(y0 + 1, y1))
    print(f'  picture {cols[-1] - cols[0] + 1} x {rows[-1] - rows[0] + 1} device pixels; '
          f'columns equal to their left neighbour: {same_cols}, rows equal to the one above: {same_rows}')
    if same_cols > 2 or same_rows > 2:
        failures.append('the picture is shown enlarged from board pixels')

# The notice, 0..528 by 489..521: white text on black, as wide as the label
# at every scale (the window's unit tests check that nothing is cut off).
n_left, n_right, n_top, n_bottom = edge(0), edge(528), edge(489), edge(521)
def inked(x, y): return max(px(x, y)) > 160
ink = [x for x in range(n_left, n_right) if any(inked(x, y) for y in range(n_top, n_bottom))]
print(f'  notice lettering from device column {ink[0]} to {ink[-1]} of {n_left}..{n_right - 1}')
if ink[0] > n_left + 2 * scale or ink[-1] < n_right - 1 - 2 * scale:
    failures.append('the notice is narrower than the label: not the font the layout was drawn for')

# The headings, 16 pixels tall from 232, 280 and 328: their top and bottom
# device rows are bare window colour.
for top_at in (232, 280, 328):
    h_top, h_bottom = edge(top_at), edge(top_at + 16)
    lettered = [y for y in range(h_top, h_bottom) if any(px(x, y) != b'\x26\x26\x26' for x in range(edge(8), edge(216)))]
    print(f'  heading at {top_at}: lettering on device rows {lettered[0] - h_top}..{lettered[-1] - h_top} of {h_bottom - h_top}')
    if lettered[0] == h_top or lettered[-1] == h_bottom - 1:
        failures.append(f'the heading at {top_at} is cut off')

for f in failures:
    print('FAIL:', f, file=sys.stderr)
sys.exit(1 if failures else 0)
PY
}

for scale in 1 1.5 2; do
  percent=$(python3 -c "print(round($scale * 100))")
  echo "scale $scale:"
  QT_SCALE_FACTOR=$scale "$work/program/miaoyu" &
  pid=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) || fail "$scale: no window"
  # The class the desktop entry's StartupWMClass names, and its title.
  xprop -id "$window" WM_CLASS | grep -q '= "miaoyu", ' || fail "$scale: $(xprop -id "$window" WM_CLASS)"
  [[ $(xprop -id "$window" -notype _NET_WM_NAME) == *'"妙语画坊 -本工具由云朵屋提供"' ]] || fail "$scale: title"
  xdotool mousemove --window "$window" "$(python3 -c "print(round(100 * $scale))")" \
    "$(python3 -c "print(round((49 + 24 * ($rocket_row - 1)) * $scale))")" click 1
  eval "$(xdotool getwindowgeometry --shell "$window")"
  centre_x=$(python3 -c "print(round(374 * $scale))")
  centre_y=$(python3 -c "print(round(247 * $scale))")
  shows_picture() {
    [[ $(import -window root -crop "1x1+$((X + centre_x))+$((Y + centre_y))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' |
      head -n 1) != '#F0F0F0' ]]
  }
  wait_for 10 shows_picture || fail "$scale: the template's picture never showed"
  import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" "$work/preview-$percent.png"
  convert "$work/preview-$percent.png" -depth 8 "rgb:$work/shot.rgb"
  check_shot "$work/shot.rgb" "$scale" "$WIDTH" "$HEIGHT" || fail "$scale: see above"
  [[ -z ${MIAOYU_E2E_SHOTS:-} ]] || cp "$work/preview-$percent.png" "$MIAOYU_E2E_SHOTS/"

  # A caption, then Save (按钮2).
  rm -f "$export_file"
  xdotool mousemove --window "$window" "$(python3 -c "print(round(100 * $scale))")" \
    "$(python3 -c "print(round(264 * $scale))")" click 1
  xdotool type --delay 20 "Ratio"
  xdotool mousemove --window "$window" "$(python3 -c "print(round(100 * $scale))")" \
    "$(python3 -c "print(round(450 * $scale))")" click 1
  wait_for 10 test -s "$export_file" || fail "$scale: Save wrote no export"
  if [[ -e $work/export-1 ]]; then
    cmp -s "$work/export-1" "$export_file" || fail "$scale: the export differs from the one at scale 1"
  else
    cp "$export_file" "$work/export-1"
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
done
echo "PASS"
