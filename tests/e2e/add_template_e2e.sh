#!/usr/bin/env bash
# scripts/add-template.sh on a copy of the program folder, then the real
# program under a virtual X server: the new template is the list's sixth row,
# after the five bundled ones, and choosing it shows its picture (a plain
# magenta one) in the preview board. With MIAOYU_E2E_SCREENSHOT set, the screen
# with the new row chosen is saved there.
#
# Usage: add_template_e2e.sh <built miaoyu> <the build's program folder>
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_on_virtual_display 1024x768 "$@"

program=$1
source_folder=$2
add_template=$(dirname "$0")/../../scripts/add-template.sh

program_pid=
e2e_work_folder program_pid

e2e_program_folder "$work/program" "$program" "$source_folder"
convert -size 240x160 xc:'#FF00FF' "$work/品红.png"
bash "$add_template" "$work/品红.png" "品红测试" 10 60 110 "$work/program" ||
  fail "add-template.sh did not add the template"

e2e_start_program "$work/program"
eval "$(xdotool getwindowgeometry --shell "$window")" # X, Y, WIDTH, HEIGHT

pixel() {
  import -window root -crop "1x1+$((X + $1))+$((Y + $2))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1
}
# The preview board's centre, where a picture smaller than the board sits.
centre_is() { [[ $(pixel 374 247) == "$1" ]]; }

# The fifth row is the last bundled template, the sixth the new one.
row 4
wait_for 5 eval '! centre_is "#F0F0F0" && ! centre_is "#FF00FF"' || fail "the fifth row showed no bundled picture"
row 5
wait_for 5 centre_is '#FF00FF' || fail "choosing the sixth row showed $(pixel 374 247) at the preview's centre, not the new picture"
if [[ -n ${MIAOYU_E2E_SCREENSHOT:-} ]]; then
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$MIAOYU_E2E_SCREENSHOT"
fi
echo "PASS"
