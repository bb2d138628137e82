#!/usr/bin/env bash
# The road of a typical use in the real program: choose a template, type three
# captions (Chinese too), Preview, Save, close the information box; then the
# export must be the template with white lettering and a black shadow at the
# template's tops, and the file browser must have been asked for the folder.
#
# usage: road_e2e.sh MIAOYU PROGRAM_DIR   (PROGRAM_DIR: the build's, for its sample photo)
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_on_virtual_display 1024x768 "$@"

miaoyu=$1
sample_dir=$2

program_pid=
e2e_work_folder program_pid

# The program folder, with a name the file system holds in UTF-8.
folder="$work/妙语画坊"
mkdir -p "$folder/img/模板" "$work/run"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
cp "$miaoyu" "$folder/miaoyu"
cp "$sample_dir/img/rocket.jpg" "$folder/img/火箭.jpg"

# The catalogue in GBK, written as Windows would: CR LF, and a backslash
# between the subfolder and the picture. The grey template is 300 x 220.
e2e_grey_bmp "$folder/img/模板/灰色.bmp"
python3 - "$folder" <<'EOF'
import sys
ini = ("[1]\nname=起飞\nurl=火箭.jpg\none=10\ntwo=100\nthree=200\n\n"
       "[2]\nname=灰色的天\nurl=模板\\灰色.bmp\none=20\ntwo=90\nthree=160\n\n"
       "[3]\nname=结束\n")
with open(f"{sys.argv[1]}/pz.ini", "wb") as out:
    out.write(ini.replace("\n", "\r\n").encode("gbk"))
EOF

e2e_recording_xdg_open "$work/bin" "$work/explored"
e2e_bind_keys "$work" '你好妙语画坊'

e2e_start_program "$folder"

# A Preview on the photo first: choosing the grey template afterwards must
# start again from its bare picture.
row 0
caption 1 'Hello 你好'
click 112 396
row 1
caption 2 'OK'
caption 3 '妙语画坊'
click 112 396
click 112 452

e2e_answer_information_box
wait_for 10 test -s "$work/explored" || fail "the folder was never explored"

python3 - "$folder" "$work/explored" <<'EOF'
import struct, sys, urllib.parse
folder, explored = sys.argv[1], sys.argv[2]

requests = open(explored, encoding="utf-8").read().split("\n")[:-1]
urls = [urllib.parse.unquote(r) for r in requests]
assert urls == ["file://" + folder], f"explore requests {requests!r}, expected file://{folder}"

data = open(f"{folder}/这是导出图片.jpg", "rb").read()
assert data[:2] == b"BM", "no BMP signature"
size, offset = struct.unpack_from("<I4xI", data, 2)
_, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
assert (width, height, planes, bits, compression) == (298, 218, 1, 24, 0), (width, height, bits)
stride = (width * 3 + 3) // 4 * 4
assert offset == 54 and size == len(data) == 54 + stride * height, (offset, size, len(data))

def pixel(x, y):  # (r, g, b); rows are stored bottom-up
    i = 54 + (height - 1 - y) * stride + 3 * x
    b, g, r = data[i:i + 3]
    return r, g, b

GREY, WHITE, BLACK = (0x80,) * 3, (0xFF,) * 3, (0,) * 3
tops = {1: 20, 2: 90, 3: 160}  # the grey template's one, two, three
bands = {line: range(top - 1, top + 24) for line, top in tops.items()}
ink = {line: [] for line in tops}
for y in range(height):
    line = next((l for l, band in bands.items() if y in band), None)
    for x in range(width):
        p = pixel(x, y)
        if p == GREY:
            continue
        assert line is not None, f"({x}, {y}) is {p}, outside every caption line"
        ink[line].append((x, y, p))

for line, dots in ink.items():
    white = [(x, y) for x, y, p in dots if p == WHITE]
    black = [(x, y) for x, y, p in dots if p == BLACK]
    assert white and black, f"line {line}: no white face or no black shadow"
    # Where the shadow shows in full, the face one pixel up and left is solid.
    for x, y in black:
        assert pixel(x - 1, y - 1) == WHITE, f"line {line}: shadow at ({x}, {y}) without its face"
    xs = [x for x, _, _ in dots]
    ys = [y for _, y, _ in dots]
    assert min(ys) < tops[line] + 8, f"line {line} starts at row {min(ys)}, its top is {tops[line]}"
    centre = (min(xs) + max(xs)) / 2
    assert abs(centre - 149) <= 4, f"line {line} is centred on {centre}"
# Every character typed arrived: each line's ink is as wide as its whole text
# (Noto Sans CJK Bold gives 82, 26 and 69 pixels); one ideograph less is 18
# pixels narrower.
widths = {"Hello 你好": (1, 76, 90), "OK": (2, 20, 32), "妙语画坊": (3, 62, 76)}
for text, (line, low, high) in widths.items():
    span = max(x for x, _, _ in ink[line]) - min(x for x, _, _ in ink[line]) + 1
    assert low <= span <= high, f"line {line} ({text}) is {span} pixels wide"
print("road_e2e: export and explore request as expected")
EOF

e2e_escape_ends_program
