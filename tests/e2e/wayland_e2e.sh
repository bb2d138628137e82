#!/usr/bin/env bash
# The real program on a Wayland compositor (weston, headless), natively, not
# through X: the window is mapped, with the app id that names its desktop
# entry (example.yunduowu.miaoyu.desktop), its title, and a fixed size, which
# tells the compositor it cannot be maximised. Weston leaves the title bar to
# the window, so the window is frameless to it and draws its own: 531 x 521
# and a 22-pixel bar, in a 1-pixel border (minimum and maximum both 533 x 545).
#
# Usage: wayland_e2e.sh <built miaoyu> <the build's program folder>
set -euo pipefail

source "$(dirname "$0")/lib.sh"
if [[ $# -ne 2 ]]; then
  echo "usage: $0 <miaoyu> <program folder>" >&2
  exit 2
fi
program=$1
source_folder=$2

compositor=
pid=
e2e_work_folder pid compositor

e2e_program_folder "$work/program" "$program" "$source_folder"
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
unset DISPLAY QT_SCALE_FACTOR

weston --backend=headless-backend.so --socket=miaoyu-e2e --use-pixman --width=800 --height=700 \
  >"$work/weston.log" 2>&1 &
compositor=$!
wait_for 10 test -S "$XDG_RUNTIME_DIR/miaoyu-e2e" || fail "weston did not start: $(cat "$work/weston.log")"

# The client's side of the protocol, as libwayland logs it.
WAYLAND_DISPLAY=miaoyu-e2e QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$work/program/miaoyu" 2>"$work/protocol" &
pid=$!
mapped() { grep -qs 'wl_surface@[0-9]*\.attach(wl_buffer@' "$work/protocol"; }
wait_for 10 mapped || fail "the window was never mapped: $(grep -v '^\[' "$work/protocol" | head -n 5)"
kill -0 "$pid" || fail "the program ended"

for request in 'set_app_id("example.yunduowu.miaoyu")' 'set_title("妙语画坊 -本工具由云朵屋提供")' 'set_min_size(533, 545)' \
  'set_max_size(533, 545)'; do
  grep -F "xdg_toplevel@" "$work/protocol" | grep -qF ".$request" || fail "the window never asked for $request"
done
echo "PASS"
