#!/usr/bin/env bash
# How long each family takes to play a tape made only of short pauses through its loader:
# a .tzx of N one-millisecond pause blocks, inserted at start-up, for F frames headless.
# Such a tape keeps the loader calling its byte routine while block after block passes,
# which is where a search that starts again from the tape's position every time shows.
# Usage: bench/pause_tape.sh [blocks] [frames]   (defaults 200000 and 400)
#   PLENUMBRA_BIN       the program (default build/app/plenumbra)
#   PLENUMBRA_TESTDATA  the test data with its roms folder (default ../shared/testdata)
#   PLENUMBRA_MSX_BIOS  a folder of MSX BIOS images; the MSX is skipped without it
# Prints the wall and CPU seconds of each machine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${PLENUMBRA_BIN:-$root/build/app/plenumbra}
roms=${PLENUMBRA_TESTDATA:-$root/../shared/testdata}/roms
blocks=${1:-200000}
frames=${2:-400}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$blocks" "$work/pausas.tzx" <<'EOF'
import sys
count, path = int(sys.argv[1]), sys.argv[2]
with open(path, "wb") as out:
    out.write(b"ZXTape!\x1a\x01\x14" + b"\x20\x01\x00" * count)
EOF
# The CPC and the MSX know the same file by their own extensions.
cp "$work/pausas.tzx" "$work/pausas.cdt"
cp "$work/pausas.tzx" "$work/pausas.tsx"

# machine, tape, then the ROM files it needs from the test data
run() {
  local machine=$1 tape=$2 data=$work/$1
  shift 2
  mkdir -p "$data/bios"
  for rom in "$@"; do
    if [ ! -f "$roms/$rom" ]; then
      echo "$machine: skipped, no $rom in $roms"
      return
    fi
    cp "$roms/$rom" "$data/bios/"
  done
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$bin" "$machine" "$work/$tape" -headless -frames "$frames" \
    -output "$data/capture" -datadir "$data" >/dev/null 2>"$work/log" || { echo "$machine: failed"; cat "$work/log"; return; }
  awk -v m="$machine" '{printf "%s: wall %s s, cpu %.2f s\n", m, $1, $2 + $3}' "$work/time"
}

echo "$blocks pause blocks, $frames frames"
run zx81 pausas.tzx zx81b.rom
run zx-spectrum-48k pausas.tzx spectrum.rom
run jupiter-ace pausas.tzx rom-a.z1 rom-b.z2
run cpc-464 pausas.cdt cpc464.rom
if [ -n "${PLENUMBRA_MSX_BIOS:-}" ]; then
  mkdir -p "$work/msx-vg8020/bios"
  cp "$PLENUMBRA_MSX_BIOS"/* "$work/msx-vg8020/bios/"
  run msx-vg8020 pausas.tsx
else
  echo "msx-vg8020: skipped, PLENUMBRA_MSX_BIOS names no folder of MSX BIOS images"
fi
