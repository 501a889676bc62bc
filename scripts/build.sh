#!/usr/bin/env bash
# Set-up and build shared by run.sh and test.sh. Progress goes to standard error.
# Usage: build.sh <build dir> [extra cmake arguments]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=$1; shift
bash "$here/setup.sh"
export PLENUMBRA_DEPS=${PLENUMBRA_DEPS:-$HOME/.cache/plenumbra-deps}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPLENUMBRA_DEPS="$PLENUMBRA_DEPS" "$@" >&2
fi
cmake --build "$build" -j "$(nproc)" >&2
