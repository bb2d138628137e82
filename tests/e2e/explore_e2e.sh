#!/usr/bin/env bash
# The folder is explored whatever its name and depth: a program folder named
# in GBK bytes (as unpacked from a Windows archive), and one deeper than 4096
# bytes, each saved to in the real program. The file browser request that
# xdg-open receives is decoded back to bytes and compared with the folder's
# path; where xdg-utils is installed, its xdg-open is then given the request
# and must hand the folder handler the very same path.
#
# Usage: explore_e2e.sh <built miaoyu> <the build's program folder>
set -euo pipefail

source "$(dirname "$0")/lib.sh"
e2e_on_virtual_display 1024x768 "$@"

program=$1
source_folder=$2

pid=
e2e_work_folder pid

real_xdg_open=$(command -v xdg-open || true)
mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/explored"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

# Starts the program from the folder (relative to it, so any depth works),
# chooses the first template, saves, and closes the information box.
save_from() {
  rm -f "$work/explored"
  # env runs it by the relative name: bash would spell out the whole path.
  (cd "$1" && exec env ./miaoyu 2>/dev/null) &
  pid=$!
  local window box
  window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) || fail "no window"
  xdotool mousemove --window "$window" 40 48 click 1
  xdotool mousemove --window "$window" 112 452 click 1
  box=$(timeout 20 xdotool search --sync --onlyvisible --name '信息：' | head -1) || fail "no information box"
  xdotool windowfocus --sync "$box" key Return
  wait_for 10 test -s "$work/explored" || fail "the folder was never explored"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}

hex() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'; }

# The one request, decoded to bytes, must name the folder. (python3 runs
# from $work: a version manager's shim may not cope with a deep folder.)
check_request() {
  cd "$work" && python3 - "$work/explored" "$(hex "$1")" <<'PY'
import sys, urllib.parse
requests = open(sys.argv[1], "rb").read().split(b"\n")[:-1]
folder = bytes.fromhex(sys.argv[2])
assert len(requests) == 1 and requests[0].isascii(), requests
url = requests[0].decode()
assert url.startswith("file:///"), url
assert urllib.parse.unquote_to_bytes(url[len("file://"):]) == folder, (url, folder)
print(f"explored {url[:60]}{'...' if len(url) > 60 else ''} ({len(folder)} bytes of path)")
PY
}

gbk=$work/$(printf '\xC3\xEE\xD3\xEF\xBB\xAD\xB7\xBB') # 妙语画坊 in GBK
e2e_program_folder "$gbk" "$program" "$source_folder"
save_from "$gbk"
check_request "$gbk"

# The handler xdg-open picks for folders writes down the path it is given.
if [[ -n $real_xdg_open ]]; then
  home=$work/home
  mkdir -p "$home/.local/share/applications" "$home/.config"
  printf '#!/bin/sh\nprintf "%%s" "$1" >"%s/handed"\n' "$work" >"$work/bin/folder-handler"
  chmod +x "$work/bin/folder-handler"
  printf '[Desktop Entry]\nType=Application\nName=Folder handler\nExec=%s %%f\nMimeType=inode/directory;\n' \
    "$work/bin/folder-handler" >"$home/.local/share/applications/folder-handler.desktop"
  printf '[Default Applications]\ninode/directory=folder-handler.desktop\n' >"$home/.config/mimeapps.list"
  env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$DISPLAY" "$real_xdg_open" "$(cat "$work/explored")"
  [[ $(hex "$(cat "$work/handed")") == "$(hex "$gbk")" ]] || fail "xdg-open handed on another path"
  echo "xdg-open handed the folder handler the GBK path"
fi

# Deeper than the 4096 bytes a path may have in one system call: made and
# filled one level at a time, from inside.
level=$(printf '%0200d' 0)
deep=$work/deep
mkdir "$deep"
cd "$deep"
while ((${#deep} <= 4096)); do
  mkdir "$level"
  cd "$level"
  deep=$deep/$level
done
cp "$program" ./miaoyu
cp "$source_folder/pz.ini" ./pz.ini
cp -r "$source_folder/img" ./img
save_from .
check_request "$deep"
echo "explore_e2e: both folders explored by their own bytes"
