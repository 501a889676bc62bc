#!/usr/bin/env bash
# Sets up, builds and runs every test, then prints how long each phase took.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=${PLENUMBRA_BUILD:-$root/build}
# shellcheck source=timing.sh
source "$here/timing.sh"
timing_begin
# A caller that has run the set-up already (CI) says so.
[ "${PLENUMBRA_SKIP_SETUP:-0}" = 1 ] || timed set-up bash "$here/setup.sh"
PLENUMBRA_SKIP_SETUP=1 timed build bash "$here/build.sh" "$build"
cd "$build"
# Twice the processors: the window tests wait on their X server and the machine's clock most
# of their time, which the others take; every test waits on events, not on wall time.
timed tests ctest --output-on-failure -j "$(($(nproc) * 2))" --timeout 1500 "$@"
