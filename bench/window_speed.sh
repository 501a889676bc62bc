#!/usr/bin/env bash
# How much processor the window costs: a machine run for N frames in a window (X server
# from xvfb-run, dummy audio, vsync off) against the same frames headless.
# Usage: bench/window_speed.sh [machine] [frames] [extra window options...]
#   PLENUMBRA_BIN  the program (default build/app/plenumbra)
#   WINDOW_UI      the "ui" preferences of the window run as JSON (default {"vsync": false})
# Prints wall seconds, CPU seconds, the renderer, frames skipped and
# (window CPU - headless CPU) / window wall, the share of one core the window adds.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=${PLENUMBRA_BIN:-$root/build/app/plenumbra}
machine=${1:-test-pattern}
frames=${2:-3000}
shift $(( $# > 2 ? 2 : $# ))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data/config"
printf '{"ui": %s}\n' "${WINDOW_UI:-{\"vsync\": false\}}" >"$work/data/config/global.json"
[ -n "${PLENUMBRA_BIOS:-}" ] && cp -r "$PLENUMBRA_BIOS" "$work/data/bios"

measure() {  # prints "wall user+sys" of the command
  local out=$work/time
  /usr/bin/time -f '%e %U %S' -o "$out" "$@" >/dev/null 2>"$work/log" || { cat "$work/log" >&2; exit 1; }
  awk '{printf "%s %.2f\n", $1, $2 + $3}' "$out"
}

# Only the program is timed, not the X server.
SDL_AUDIO_DRIVER=dummy xvfb-run -a /usr/bin/time -f '%e %U %S' -o "$work/wtime" \
  "$bin" "$machine" -frames "$frames" -datadir "$work/data" "$@" >/dev/null 2>"$work/log" || { cat "$work/log" >&2; exit 1; }
read -r wwall wcpu < <(awk '{printf "%s %.2f\n", $1, $2 + $3}' "$work/wtime")
renderer=$(sed -n 's/^ventana: video [^,]*, dibujante //p' "$work/log" | head -1)
skipped=$(sed -n 's/^audio: [0-9]* subdesbordes, \([0-9]*\) cuadros salteados/\1/p' "$work/log" | tail -1)
read -r hwall hcpu < <(measure "$bin" "$machine" -headless -frames "$frames" -output "$work/head" -datadir "$work/data")
share=$(awk -v w="$wcpu" -v h="$hcpu" -v t="$wwall" 'BEGIN { printf "%.3f", (w - h) / t }')
echo "machine $machine, $frames frames"
echo "window:   wall ${wwall} s, cpu ${wcpu} s, renderer ${renderer:-?}, frames skipped ${skipped:-0}"
echo "headless: wall ${hwall} s, cpu ${hcpu} s"
echo "window cost: ${share} of one core"
