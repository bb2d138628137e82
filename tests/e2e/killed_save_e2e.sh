#!/usr/bin/env bash
# The real program killed (SIGKILL, as a force-quit or a power cut) while it
# saves the export of an 8000 x 6000 template: at the moment the export is
# being written, and at several times after the click on Save. After each
# kill the program folder holds nothing but the program, pz.ini, img and, if
# any, a complete export; a last, undisturbed save ends in the same state.
#
# Usage: killed_save_e2e.sh <built miaoyu> <the build's program folder>
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_on_virtual_display 1024x768 "$@"

program=$1

pid=
e2e_work_folder pid

mkdir -p "$work/bin"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

folder=$work/program
export_file=$folder/这是导出图片.jpg
mkdir -p "$folder/img"
cp "$program" "$folder/miaoyu"
python3 - "$folder" <<'PY'
import struct, sys
folder = sys.argv[1]
w, h = 8000, 6000
row = b"\x40\x80\xC0" * w  # a multiple of 4 bytes: no padding
with open(f"{folder}/img/big.bmp", "wb") as out:
    out.write(b"BM" + struct.pack("<IHHI", 54 + len(row) * h, 0, 0, 54)
              + struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(row) * h, 0, 0, 0, 0))
    for _ in range(h):
        out.write(row)
open(f"{folder}/pz.ini", "wb").write(
    "[1]\r\nname=big\r\nurl=big.bmp\r\none=5\r\ntwo=30\r\nthree=60\r\n[2]\r\nname=结束\r\n".encode("gbk"))
PY
# The work board's drawing area is the picture less 2 pixels each way.
complete_size=$((54 + (7998 * 3 + 2) * 5998))

# Nothing but what the program brought and, if any, a whole export.
check_folder() {
  local moment=$1 left
  left=$(ls -A "$folder" | tr '\n' ' ')
  echo "killed $moment: $left"
  for name in $(ls -A "$folder"); do
    case $name in
      miaoyu | pz.ini | img) ;;
      这是导出图片.jpg)
        [[ $(stat -c %s "$export_file") == "$complete_size" ]] || fail "killed $moment: a partial export" ;;
      *) fail "killed $moment: $name left behind" ;;
    esac
  done
  # So that the next kill shows whether it left an export of its own.
  rm -f "$export_file"
}

start_and_save() {
  "$folder/miaoyu" 2>/dev/null &
  pid=$!
  local window
  window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) || fail "no window"
  xdotool mousemove --window "$window" 40 48 click 1 # the template
  xdotool mousemove --window "$window" 112 452 click 1 # Save
}

kill_now() {
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}

# While the export is being written: a file of the program's in the folder,
# unnamed ("/folder/#inode (deleted)") or a hidden temporary one.
writing() {
  ls -l "/proc/$pid/fd" 2>/dev/null | grep -qF -e "$folder/#" -e "$folder/." || ls -A "$folder" | grep -q '^\.'
}
saved() { xdotool search --onlyvisible --name '信息：' >/dev/null; }
# How long an undisturbed save takes here, in milliseconds.
start=$(date +%s%N)
start_and_save
wait_for 60 saved || fail "no information box after Save"
took=$((($(date +%s%N) - start) / 1000000))
kill_now
echo "an undisturbed save took $took ms"
check_folder "after an undisturbed save"

start_and_save
if wait_for 60 writing; then kill_now; check_folder "while writing"; else kill_now; fail "never saw the write"; fi
start_and_save
if wait_for 60 test -e "$export_file"; then kill_now; check_folder "as the export appeared"; else kill_now; fail "no export"; fi
for percent in 25 50 75 95; do
  start_and_save
  sleep "$(printf '%d.%03d' $((took * percent / 100000)) $((took * percent / 100 % 1000)))"
  kill_now
  check_folder "at ${percent}% of a save"
done

# The next save leaves the same, whatever the kills left.
start_and_save
wait_for 60 saved || fail "no information box after Save"
kill_now
[[ -f $export_file ]] || fail "the last save wrote no export"
# A hidden temporary file of the program's that an earlier kill left has gone.
check_folder "after a last, undisturbed save"
echo "killed_save_e2e: nothing left behind"
