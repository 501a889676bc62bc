#!/usr/bin/env bash
# Set-up and build shared by run.sh and test.sh. Progress goes to standard error.
# Usage: build.sh <build dir> [extra cmake arguments]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=$1; shift
# test.sh runs (and times) the set-up itself just before.
[ "${PLENUMBRA_SKIP_SETUP:-0}" = 1 ] || bash "$here/setup.sh"
export PLENUMBRA_DEPS=${PLENUMBRA_DEPS:-$HOME/.cache/plenumbra-deps}
# Configure every time: folders are picked up by existence, which CMake cannot watch.
# No debug information: it makes the whole build half again as long and several times as big.
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja -DCMAKE_BUILD_TYPE=Release)
cmake -S "$root" -B "$build" "${generator[@]}" -DPLENUMBRA_DEPS="$PLENUMBRA_DEPS" "$@" >&2
# shellcheck source=jobs.sh
source "$here/jobs.sh"
cmake --build "$build" -j "$(build_jobs)" >&2
