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
# The longest entries after the run, passed or not, so that the one that slows CI next, or
# comes near its time-out, shows in CI's own output.
longest_entries() {
  local costs=Testing/Temporary/CTestCostData.txt
  [ -f "$costs" ] || return 0
  echo "longest test entries (seconds, the mean of the runs in this build folder):" >&2
  # Each line is the entry's name (which may hold spaces), its count of runs and its mean time.
  awk '/^---/ { exit } NF >= 3 { name = $0; sub(/ [^ ]+ [^ ]+$/, "", name); printf "  %8.1f  %s\n", $NF, name }' \
    "$costs" | sort -nr | head -n 5 >&2
}
status=0
timed tests ctest --output-on-failure -j "$(nproc)" --timeout 1500 "$@" || status=$?
longest_entries
exit $status
