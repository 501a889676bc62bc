#!/usr/bin/env bash
# The MSX2 stress cartridge of msx_bench on this program's headless road against openMSX
# (Debian's package: C-BIOS MSX2, throttle off, renderer none, so it draws nothing while
# this program draws every frame) for the same emulated time, both pinned to one core, in
# alternating pairs. Prints each pair's processor time (user + sys of the whole process,
# and msx_bench's own count for the road alone) and the medians; openMSX's start-up alone
# (an empty run) is measured beside it, so that the road can be set against the rest.
# Usage: bench/msx2_openmsx.sh [frames] [pairs] [core]
#   MSX_BENCH  the bench program (default build/bench/msx_bench)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench=${MSX_BENCH:-$root/build/bench/msx_bench}
frames=${1:-3000}
pairs=${2:-5}
core=${3:-0}
command -v openmsx >/dev/null || { echo "openmsx is not installed"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" msx2-cartridge "$work/stress.rom"
# msx_bench lets C-BIOS show its logo for 300 frames first; both run 262-line frames.
seconds=$(awk -v f="$frames" 'BEGIN { printf "%.4f", (f + 300) * 262 * 1368 / (6 * 3579545) }')

road=$work/road
cpu() {  # user + sys of the command, in seconds
  /usr/bin/time -f '%U %S' -o "$work/time" taskset -c "$core" "$@" >"$work/out" 2>&1 || { cat "$work/out" >&2; exit 1; }
  awk '{ printf "%.3f\n", $1 + $2 }' "$work/time"
}
openmsx_for() {
  cpu openmsx -machine C-BIOS_MSX2 -cart "$work/stress.rom" -command "set renderer none" \
    -command "set throttle off" -command "set sound_driver null" -command "after time $1 exit"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/ours"
: >"$work/road"
: >"$work/theirs"
: >"$work/startup"
for ((i = 1; i <= pairs; ++i)); do
  ours=$(cpu "$bench" "$frames" msx2-road)
  road=$(sed -n 's/.*processor time \([0-9.]*\) s.*/\1/p' "$work/out")
  theirs=$(openmsx_for "$seconds")
  startup=$(openmsx_for 0.001)
  echo "pair $i: msx_bench ${ours} s (the road ${road} s), openMSX ${theirs} s (its start-up ${startup} s)"
  echo "$ours" >>"$work/ours"
  echo "$road" >>"$work/road"
  echo "$theirs" >>"$work/theirs"
  echo "$startup" >>"$work/startup"
done
ours=$(median <"$work/ours")
road=$(median <"$work/road")
theirs=$(median <"$work/theirs")
startup=$(median <"$work/startup")
echo "$((frames + 300)) frames (${seconds} s emulated), medians of $pairs pairs on core $core:"
echo "msx_bench msx2-road: ${ours} s, the road alone ${road} s; openMSX: ${theirs} s, its start-up alone ${startup} s"
awk -v o="$ours" -v r="$road" -v t="$theirs" -v s="$startup" 'BEGIN {
  printf "speed against openMSX per processor second: %.2fx whole processes, %.2fx the road against openMSX less its start-up\n", t / o, (t - s) / r }'
