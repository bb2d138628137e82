#!/usr/bin/env bash
# Templates whose files no board can hold, chosen in the real program: a
# 64 GB disk image and a 3 GB file that begins like a BMP (both sparse, so
# they cost no disk), and a 200 MB file in no picture format (sparse too). The
# program must stay alive, each choice must be quick, and a normal template
# chosen and saved afterwards must export as usual, all within 100 MB of memory.
#
# Usage: large_file_e2e.sh <built miaoyu> <the build's program folder>
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_on_virtual_display 1024x768 "$@"

program=$1

program_pid=
e2e_work_folder program_pid

mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/explored"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

folder=$work/program
mkdir -p "$folder/img"
cp "$program" "$folder/miaoyu"
truncate -s 64G "$folder/img/disk.img"
printf 'BM' >"$folder/img/huge.bmp"
truncate -s 3G "$folder/img/huge.bmp"
truncate -s 200M "$folder/img/zeros.jpg"
python3 - "$folder" <<'PY'
import struct, sys
folder = sys.argv[1]
w, h = 120, 90
stride = (w * 3 + 3) // 4 * 4
rows = b"".join(b"\x40\x80\xC0" * w + b"\0" * (stride - 3 * w) for _ in range(h))
with open(f"{folder}/img/small.bmp", "wb") as out:
    out.write(b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
              + struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 0, 0, 0, 0) + rows)
ini = "".join(f"[{i}]\r\nname={n}\r\nurl={u}\r\none=5\r\ntwo=30\r\nthree=60\r\n"
              for i, (n, u) in enumerate([("disk", "disk.img"), ("huge", "huge.bmp"),
                                          ("zeros", "zeros.jpg"), ("small", "small.bmp")], 1))
ini += "[5]\r\nname=结束\r\n"
open(f"{folder}/pz.ini", "wb").write(ini.encode("gbk"))
PY

e2e_start_program "$folder"
alive() { kill -0 "$program_pid" 2>/dev/null || fail "the program ended after choosing $1"; }

# Events are handled in order, so the Save below answers in time only if
# every choice before it was quick.
for r in 0 1 2; do
  row "$r"
  click 112 264
  alive "row $r"
done
row 3
click 112 452 # Save
e2e_answer_information_box
wait_for 10 test -s "$work/explored" || fail "the folder was never explored"
alive "the normal row, saved"
size=$(stat -c %s "$folder/这是导出图片.jpg")
[[ $size == $((54 + 356 * 88)) ]] || fail "the export has $size bytes"
peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$program_pid/status")
echo "peak memory ${peak} kB"
((peak < 100 * 1024)) || fail "peak memory ${peak} kB is over 100 MB"
echo "large_file_e2e: the program lived through every choice"
