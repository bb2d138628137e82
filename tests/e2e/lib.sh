# Shared by the end-to-end scripts: each runs on a virtual X server of its
# own, in a temporary folder removed on exit, and polls instead of sleeping.
#
# Usage, first thing in a script:  source lib.sh; e2e_on_virtual_display WxH "$@"

# Every script takes the built miaoyu and the build's program folder. Starts
# the script again under xvfb-run with a screen of the given size, unless it
# already runs there. The tests' offscreen platform would hide the window
# from X, so it is dropped.
e2e_on_virtual_display() {
  local screen=$1
  shift
  if [[ $# -ne 2 ]]; then
    echo "usage: $0 <miaoyu> <program folder>" >&2
    exit 2
  fi
  if [[ -z ${MIAOYU_E2E_DISPLAY_READY:-} ]]; then
    MIAOYU_E2E_DISPLAY_READY=1 exec timeout 120 xvfb-run -a -s "-screen 0 ${screen}x24" "$BASH" "$0" "$@"
  fi
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_SCALE_FACTOR
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Polls a command every 50 ms until it succeeds or the seconds run out.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# A program folder of its own: the executable, the catalogue and its pictures.
e2e_program_folder() {
  local folder=$1 program=$2 source_folder=$3
  mkdir -p "$folder"
  cp "$program" "$folder/miaoyu"
  cp "$source_folder/pz.ini" "$folder/pz.ini"
  cp -r "$source_folder/img" "$folder/img"
}

# A 300 x 220 24-bit BMP of mid grey at the path: on it, every pixel with a
# hue, or neither grey nor the lettering's black and white, was drawn.
e2e_grey_bmp() {
  python3 - "$1" <<'EOF'
import struct, sys
w, h = 300, 220
stride = (w * 3 + 3) // 4 * 4
rows = b"".join(b"\x80\x80\x80" * w + b"\0" * (stride - 3 * w) for _ in range(h))
header = b"BM" + struct.pack("<IHHI", 54 + len(rows), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 0, 0, 0, 0)
with open(sys.argv[1], "wb") as out:
    out.write(header + info + rows)
EOF
}

# The file browser is whatever xdg-open starts: one put first on PATH, in the
# folder $1, writes down each request it is given in the file $2.
e2e_recording_xdg_open() {
  local bin=$1 record=$2
  mkdir -p "$bin"
  printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$record" >"$bin/xdg-open"
  chmod +x "$bin/xdg-open"
  export PATH="$bin:$PATH"
}

# xdotool types a character the keymap lacks by binding a spare key to it
# for a moment, and the program may fetch the keymap when that is already
# undone, so now and then a character goes missing. Binding every character
# beyond ASCII of the text $2 to a spare key beforehand (the keymap kept in
# the folder $1) leaves nothing to bind while typing. The spare keys start at
# keycode 208: characters bound below that went missing now and then.
e2e_bind_keys() {
  local work=$1 text=$2
  xkbcomp -xkb "$DISPLAY" "$work/keymap.xkb" 2>/dev/null
  python3 - "$work/keymap.xkb" "$text" <<'EOF'
import re, sys
path, chars = sys.argv[1], "".join(dict.fromkeys(c for c in sys.argv[2] if ord(c) > 0x7F))
keymap = open(path).read()
spare = [name for name, code in re.findall(r"<(I\d+)> = (\d+);", keymap) if int(code) >= 208][:len(chars)]
assert len(spare) == len(chars), "not enough spare keys"
start = keymap.index("xkb_symbols")
end = keymap.index("\n};", start)
symbols = keymap[start:end]
for name, ch in zip(spare, chars):
    symbols = re.sub(rf"\n\s*key <{name}> {{[^\n]*", "", symbols)
    symbols += f"\n    key <{name}> {{ [ U{ord(ch):04X} ] }};"
open(path, "w").write(keymap[:start] + symbols + keymap[end:])
EOF
  xkbcomp "$work/keymap.xkb" "$DISPLAY" 2>/dev/null
}

# A temporary folder of the script's own, $work, removed on exit after the
# processes are ended whose pids the variables named as arguments hold then.
e2e_work_folder() {
  work=$(mktemp -d /tmp/miaoyu-e2e.XXXXXX)
  e2e_pid_variables=("$@")
  trap e2e_clean_up EXIT
}

e2e_clean_up() {
  local name
  for name in "${e2e_pid_variables[@]}"; do
    [[ -z ${!name:-} ]] || kill "${!name}" 2>/dev/null || true
  done
  rm -rf "$work"
}

# Starts the program of the folder $1 and waits for its window: sets
# $program_pid and $window, which the helpers below act on.
e2e_start_program() {
  "$1/miaoyu" &
  program_pid=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$program_pid" | head -n 1)
  [[ -n $window ]] || fail "the main window did not appear"
}

# A click at window coordinates.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
# The list's rows are 24 pixels apart, the first centred 48 pixels down.
row() { click 40 $((48 + 24 * $1)); }
# Caption box $1 (1 to 3) emptied, then the text $2 typed into it, a key
# press every $3 ms (50 unless given).
caption() {
  click 112 $((264 + 48 * ($1 - 1)))
  xdotool key ctrl+a BackSpace
  xdotool type --delay "${3:-50}" "$2"
}

# Waits for the information box, answers it with Enter and waits until it
# is gone.
e2e_answer_information_box() {
  local box
  box=$(timeout 10 xdotool search --sync --onlyvisible --name '信息：' | head -n 1)
  [[ -n $box ]] || fail "no information box"
  xdotool windowfocus --sync "$box" key Return
  wait_for 10 sh -c "! xdotool search --onlyvisible --name '信息：' >/dev/null" || fail "the information box stayed open"
}

# Esc in the window: the program must end within 10 s, with status 0.
e2e_escape_ends_program() {
  xdotool windowfocus --sync "$window" key Escape
  local status=0
  wait_for 10 sh -c "! kill -0 $program_pid 2>/dev/null" || fail "the program did not end after Esc"
  wait "$program_pid" || status=$?
  program_pid=
  [[ $status -eq 0 ]] || fail "the program ended with status $status"
}
