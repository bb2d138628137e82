#!/usr/bin/env bash
# A display that is named but does not answer: an X display with no server
# behind it, a Wayland socket that is not there, or both. The program says so
# in one line on stderr and ends with status 1, instead of Qt's abort.
#
# Usage: unreachable_display_e2e.sh <built miaoyu> <the build's program folder>
set -euo pipefail

source "$(dirname "$0")/lib.sh"
if [[ $# -ne 2 ]]; then
  echo "usage: $0 <miaoyu> <program folder>" >&2
  exit 2
fi
program=$1
source_folder=$2

e2e_work_folder
e2e_program_folder "$work/program" "$program" "$source_folder"
# A session's runtime folder, without a compositor's socket in it.
mkdir -m 700 "$work/runtime"

# An X display number nobody serves.
display=4711
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done

# Runs the program with exactly the given display settings; checks the one
# line it writes and its exit status.
expect_one_line() {
  local name=$1
  shift
  local status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work/runtime" "$@" \
    timeout 20 "$work/program/miaoyu" >"$work/out" 2>"$work/err" || status=$?
  [[ $status == 1 ]] || fail "$name: exit status $status, expected 1"
  [[ ! -s $work/out ]] || fail "$name: wrote to stdout: $(cat "$work/out")"
  local lines
  lines=$(wc -l <"$work/err")
  [[ $lines == 1 ]] || fail "$name: $lines lines on stderr, expected one: $(cat "$work/err")"
  grep -q "^miaoyu: cannot open the window: the display cannot be reached (.*$name" "$work/err" ||
    fail "$name: unexpected message: $(cat "$work/err")"
  echo "$name: $(cat "$work/err")"
}

expect_one_line "DISPLAY=:$display" DISPLAY=":$display"
expect_one_line "QT_QPA_PLATFORM=xcb, DISPLAY=:$display" QT_QPA_PLATFORM=xcb DISPLAY=":$display"
expect_one_line "QT_QPA_PLATFORM=wayland, WAYLAND_DISPLAY=nothing" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=nothing
expect_one_line "WAYLAND_DISPLAY=nothing, DISPLAY=:$display" WAYLAND_DISPLAY=nothing DISPLAY=":$display"
echo "PASS"
