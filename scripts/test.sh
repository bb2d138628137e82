#!/usr/bin/env bash
# Installs what is missing, checks the layout of the C++ files, then builds
# and runs every test: with the release build (GCC), with clang, and with
# AddressSanitizer + UndefinedBehaviorSanitizer; last, builds the libFuzzer
# targets and replays their seeds and regression inputs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/check-format.sh
for preset in default clang asan fuzz; do
  echo "== $preset =="
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
