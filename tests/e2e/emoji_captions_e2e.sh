#!/usr/bin/env bash
# Captions as people type them today, typed into the real program's boxes:
# emoji (a ZWJ family, a flag, a skin tone, a keycap), Arabic and Chinese.
# After Preview and Save the export must show every line centred, in white
# with its black shadow, and the emoji in their own colours; the window and
# the export are kept as PNG files when MIAOYU_E2E_KEEP names a folder.
#
# usage: emoji_captions_e2e.sh MIAOYU PROGRAM_DIR
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_on_virtual_display 1024x768 "$@"

miaoyu=$1
sample_dir=$2

program_pid=
e2e_work_folder program_pid

folder="$work/program"
mkdir -p "$folder/img" "$work/run"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
cp "$miaoyu" "$folder/miaoyu"
cp "$sample_dir/img/coffee.png" "$folder/img/coffee.png"

# A grey 300 x 220 template, where any pixel with a hue is an emoji's, and
# the sample photo for the pictures kept.
e2e_grey_bmp "$folder/img/grey.bmp"
python3 - "$folder" <<'EOF'
import sys
ini = ("[1]\nname=灰色\nurl=grey.bmp\none=20\ntwo=90\nthree=160\n\n"
       "[2]\nname=续命咖啡\nurl=coffee.png\none=12\ntwo=215\nthree=360\n\n[3]\nname=结束\n")
with open(f"{sys.argv[1]}/pz.ini", "wb") as out:
    out.write(ini.replace("\n", "\r\n").encode("gbk"))
EOF

e2e_recording_xdg_open "$work/bin" "$work/explored"

line1='周五😂Friday👍🏽'
line2='全家👨‍👩‍👧去🇨🇳'
line3='1️⃣号 مرحبا ❤️'

# Every character of the captions, emoji and their joiners and selectors
# included, is bound to a spare key first, so xdotool types each as a key
# press the program reads through its keyboard input.
e2e_bind_keys "$work" "$line1$line2$line3"

e2e_start_program "$folder"

row 0
caption 1 "$line1" 150
caption 2 "$line2" 150
caption 3 "$line3" 150
click 112 396
click 112 452
e2e_answer_information_box

python3 - "$folder" <<'EOF'
import struct, sys
folder = sys.argv[1]
data = open(f"{folder}/这是导出图片.jpg", "rb").read()
assert data[:2] == b"BM", "no BMP signature"
_, width, height, _, bits = struct.unpack_from("<IiiHH", data, 14)
assert (width, height, bits) == (298, 218, 24), (width, height, bits)
stride = (width * 3 + 3) // 4 * 4

def pixel(x, y):
    i = 54 + (height - 1 - y) * stride + 3 * x
    b, g, r = data[i:i + 3]
    return r, g, b

GREY, WHITE, BLACK = (0x80,) * 3, (0xFF,) * 3, (0,) * 3
tops = {1: 20, 2: 90, 3: 160}
for line, top in tops.items():
    dots = [(x, y, pixel(x, y)) for y in range(top - 2, top + 26) for x in range(width)]
    dots = [d for d in dots if d[2] != GREY]
    white = sum(p == WHITE for _, _, p in dots)
    black = sum(p == BLACK for _, _, p in dots)
    hued = sum(len(set(p)) > 1 for _, _, p in dots)
    assert white > 20 and black > 20, f"line {line}: white {white}, black {black}"
    assert hued > 150, f"line {line}: only {hued} coloured pixels, the emoji are not in colour"
    xs = [x for x, _, _ in dots]
    centre = (min(xs) + max(xs)) / 2
    assert abs(centre - 149) <= 4, f"line {line} is centred on {centre}"
# Nothing drawn outside the three lines.
for y in range(height):
    if any(top - 2 <= y < top + 26 for top in tops.values()):
        continue
    assert all(pixel(x, y) == GREY for x in range(width)), f"ink on row {y}"
print("emoji_captions_e2e: the export shows three centred lines with colour emoji")
EOF

# The same captions on the sample photo, kept for people to look at.
if [[ -n ${MIAOYU_E2E_KEEP:-} ]]; then
  row 1
  click 112 396
  save
  mkdir -p "$MIAOYU_E2E_KEEP"
  convert "bmp:$folder/这是导出图片.jpg" "$MIAOYU_E2E_KEEP/emoji-captions.png"
  import -window root "$MIAOYU_E2E_KEEP/emoji-captions-window.png"
fi

e2e_escape_ends_program
