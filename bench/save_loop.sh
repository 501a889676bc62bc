#!/usr/bin/env bash
# What a program that saves for ever costs: the +3 typing 10 SAVE "a": GO TO 10 and
# running it headless, with its working copy written back every second or so of machine
# time. Two builds are run in turns on one core, pair after pair, and their CPU times
# (user + system) compared.
# Usage: bench/save_loop.sh <before program> <after program> [pairs] [frames]
#   (defaults 5 pairs of 15000 frames)
#   PLENUMBRA_TESTDATA  the test data with its roms folder (default ../shared/testdata)
#   PLENUMBRA_CORE      the core to pin the runs to (default 2)
# Prints each run's CPU seconds, then the sums and the after/before ratio.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
before=$1 after=$2
pairs=${3:-5}
frames=${4:-15000}
roms=${PLENUMBRA_TESTDATA:-$root/../shared/testdata}/roms
core=${PLENUMBRA_CORE:-2}
# On a disk, not in memory: the flushes have to reach a device for their cost to show.
work=$(mktemp -d "${TMPDIR:-/var/tmp}/save-loop.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$work/blanco.dsk" "$work/guarda.json" <<'EOF'
import json, struct, sys
disk, script = sys.argv[1], sys.argv[2]
# A blank +3 disk: 40 tracks of nine 512-byte sectors numbered 1 to 9, all E5.
track_size = 256 + 9 * 512
with open(disk, "wb") as out:
    head = b"MV - CPCEMU Disk-File\r\nDisk-Info\r\n" + b"plenumbra     " + bytes([40, 1])
    out.write(head + struct.pack("<H", track_size) + bytes(256 - len(head) - 2))
    for track in range(40):
        info = b"Track-Info\r\n" + bytes(4) + bytes([track, 0, 0, 0, 2, 9, 0x52, 0xE5])
        for sector in range(1, 10):
            info += bytes([track, 0, sector, 2, 0, 0, 0, 0])
        out.write(info + bytes(256 - len(info)) + b"\xe5" * (9 * 512))
# Keys by frame: out of the loader menu into +3 BASIC, then the program typed and run.
inputs, frame = [], 400
def press(keys, after=0):
    global frame
    inputs.append({"frame": frame, "port": 0, "keys": keys}); frame += 4
    inputs.append({"frame": frame, "port": 0, "keys": []}); frame += 4 + after
press(["caps_shift", "space"], 20)
press(["caps_shift", "space"], 100)
press(["caps_shift", "6"])
press(["enter"], 100)
keys = {" ": ["space"], '"': ["symbol_shift", "p"], ":": ["symbol_shift", "z"]}
for line in ['10 save "a": go to 10', "run"]:
    for c in line:
        press(keys.get(c, [c]))
    press(["enter"], 50)
with open(script, "w") as out:
    json.dump({"schema_version": 1, "inputs": inputs}, out)
EOF

run() {
  local bin=$1 data=$work/run
  rm -rf "$data" && mkdir -p "$data/bios"
  cp "$roms/40092.ic7" "$roms/40093.ic8" "$data/bios/"
  taskset -c "$core" /usr/bin/time -f '%U %S' -o "$work/time" "$bin" zx-spectrum-plus3 "$work/blanco.dsk" -headless \
    -frames "$frames" -input_file "$work/guarda.json" -output "$data/capture" -datadir "$data" >/dev/null 2>"$work/log" ||
    { echo "failed: $bin" >&2; cat "$work/log" >&2; exit 1; }
  [ -s "$data/saves/zx-spectrum-plus3/"*.dsk ] || { echo "no working copy written: $bin" >&2; exit 1; }
  awk '{printf "%.2f", $1 + $2}' "$work/time"
}

sums=
for pair in $(seq "$pairs"); do
  # Each pair in the other order, so that neither build always runs on a warmer machine.
  if [ $((pair % 2)) = 1 ]; then
    b=$(run "$before"); a=$(run "$after")
  else
    a=$(run "$after"); b=$(run "$before")
  fi
  echo "pair $pair: before $b s, after $a s"
  sums+="$b $a"$'\n'
done
awk '{b += $1; a += $2} END {printf "before %.2f s, after %.2f s, after/before %.4f\n", b, a, a / b}' <<<"$sums"
