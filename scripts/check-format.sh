#!/usr/bin/env bash
# Fails when a tracked C or C++ source differs from what .clang-format lays out, and names
# the files. The interface text table keeps the layout of its rows (see README.md).
# Usage: scripts/check-format.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# Another major version lays some constructs out differently: the layout is version 14's.
format=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$format" ] || { echo "check-format: clang-format is missing (scripts/setup.sh installs it)" >&2; exit 1; }
"$format" --version | grep -q 'version 14\.' ||
  { echo "check-format: $("$format" --version) is not clang-format 14" >&2; exit 1; }
if out=$(git ls-files -z -- '*.c' '*.h' '*.cpp' '*.hpp' ':!:data/ui_text.cpp' ':!:*third_party/*' |
         xargs -0 -r -n 40 -P "$(nproc)" "$format" --dry-run --Werror 2>&1); then
  exit 0
fi
files=$(printf '%s\n' "$out" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ -z "$files" ]; then
  printf '%s\n' "$out" >&2
  echo "check-format: clang-format failed" >&2
  exit 1
fi
echo "check-format: not laid out as .clang-format says (clang-format -i lays them out):" >&2
printf '%s\n' "$files" | sed 's/^/  /' >&2
exit 1
