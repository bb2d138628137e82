#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the tree is not as .clang-format
# lays it out. Run scripts/format.sh to lay them out.
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror
echo "C++ files formatted as .clang-format says"
