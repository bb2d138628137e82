#!/usr/bin/env bash
# Lays out every C++ file of the tree as .clang-format says.
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format -i
