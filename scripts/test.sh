#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=${PLENUMBRA_BUILD:-$root/build}
bash "$here/build.sh" "$build"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 1500 "$@"
