#!/usr/bin/env bash
# What typing costs on each family: typing_bench's measured frames counted by callgrind, idle
# and with a text typed, and typing's share over idle, which should stay under 2%. Exits 1
# when a family goes over.
#
#   bench/typing_cost.sh <build dir> [frames] [machine...]   300 frames, every family
set -euo pipefail
build=$1
frames=${2:-300}
shift $(($# > 1 ? 2 : 1))
machines=("$@")
[ ${#machines[@]} -gt 0 ] || machines=(zx-spectrum-48k zx81 jupiter-ace cpc-6128 msx-vg8020)
bench=$build/bench/typing_bench
command -v valgrind >/dev/null || { echo "valgrind is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The instructions callgrind counted in measured_frames for one machine and mode.
count() {
  valgrind --tool=callgrind --callgrind-out-file="$work/$1-$2.out" --toggle-collect='*measured_frames*' \
    "$bench" "$1" "$2" "$frames" >"$work/$1-$2.log" 2>&1
  if grep -q skipped "$work/$1-$2.log"; then
    echo skipped
  else
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/$1-$2.log"
  fi
}

status=0
for machine in "${machines[@]}"; do
  idle=$(count "$machine" idle)
  typing=$(count "$machine" typing)
  if [ "$idle" = skipped ] || [ "$typing" = skipped ]; then
    echo "$machine: skipped, its ROMs are missing"
    continue
  fi
  share=$(awk -v i="$idle" -v t="$typing" 'BEGIN { printf "%+.2f", (t - i) * 100 / i }')
  verdict=ok
  if awk -v s="$share" 'BEGIN { exit !(s >= 2) }'; then
    verdict="over 2%"
    status=1
  fi
  echo "$machine: idle $idle, typing $typing instructions over $frames frames: $share% ($verdict)"
done
exit $status
