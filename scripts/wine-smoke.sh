#!/usr/bin/env bash
# Runs the Windows build (scripts/build-windows.sh) under Wine on a virtual X screen: the
# smoke driver checks the dialog toolkit, a headless run and a window run of the program.
# Installs Wine once and makes its prefix once in the dependency cache (no Mono, no Gecko).
# Prints the driver's lines, ending with "N passed, M failed"; exits non-zero on a failure.
# Usage: wine-smoke.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=$(cd "${1:-${PLENUMBRA_WINDOWS_BUILD:-$root/build-windows}}" && pwd)
export PLENUMBRA_DEPS=${PLENUMBRA_DEPS:-$HOME/.cache/plenumbra-deps}

say() { printf 'wine-smoke: %s\n' "$*" >&2; }
die() { printf 'wine-smoke: error: %s\n' "$*" >&2; exit 1; }

[ -f "$build/plenumbra.exe" ] && [ -f "$build/plenumbra-smoke.exe" ] ||
  die "no Windows build in $build: run scripts/build-windows.sh first"
# shellcheck source=timing.sh
source "$here/timing.sh"
timing_begin
# shellcheck source=debian-packages.sh
source "$here/debian-packages.sh"

export WINEPREFIX=$PLENUMBRA_DEPS/wine-prefix
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=-all
set_up() {
  need_packages "${wine_packages[@]}"
  if [ ! -f "$WINEPREFIX/.plenumbra-ready" ]; then
    say "making the Wine prefix (once)"
    # Wine makes the prefix's own folder only, not the ones above it.
    mkdir -p "$PLENUMBRA_DEPS"
    rm -rf "$WINEPREFIX"
    timeout 600 wine wineboot -i >/dev/null 2>&1 || die "wineboot could not make the prefix"
    timeout 120 wineserver -w || true
    touch "$WINEPREFIX/.plenumbra-ready"
  fi
  # A faulting program gets Wine's debugger, whose crash dialog on the virtual screen waits
  # for a click that never comes: the step then hangs for its whole wait. Without the dialog
  # the debugger prints the backtrace into the log and ends the program at once.
  [ ! -f "$WINEPREFIX/.plenumbra-no-crash-dialog" ] || return 0
  timeout 120 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 ||
    die "could not turn off Wine's crash dialog"
  timeout 120 wineserver -w || true
  touch "$WINEPREFIX/.plenumbra-no-crash-dialog"
}
timed "set-up (Wine)" set_up

work=$(mktemp -d "${TMPDIR:-/tmp}/plenumbra-wine.XXXXXX")
trap 'rm -rf "$work"; timing_summary' EXIT
# The Linux build's same headless run, when there is one, to compare bytes with.
extra=()
linux_program=${PLENUMBRA_BUILD:-$root/build}/app/plenumbra
if [ -x "$linux_program" ]; then
  mkdir -p "$work/linux"
  (cd "$work/linux" && timeout 120 "$linux_program" test-pattern -headless -frames 100 -output out \
    -datadir data 2>/dev/null) && extra+=(-linux "$(winepath -w "$work/linux" 2>/dev/null)")
fi
# A Spectrum run with a tape, when the shared test data has the ROM: the tape recorder window.
testdata=${PLENUMBRA_TESTDATA:-$root/../shared/testdata}
if [ -f "$testdata/roms/spectrum.rom" ] && command -v zmakebas >/dev/null; then
  mkdir -p "$work/tape/data/bios"
  cp "$testdata/roms/spectrum.rom" "$work/tape/data/bios/"
  printf '10 PRINT "PLENUMBRA"\n20 GO TO 10\n' >"$work/tape/program.bas"
  zmakebas -a 10 -n program -o "$work/tape/program.tap" "$work/tape/program.bas"
  # The +3 with a blank disk, for the runs that meet its working copy.
  for rom in 40092.ic7 40093.ic8; do
    [ ! -f "$testdata/roms/$rom" ] || cp "$testdata/roms/$rom" "$work/tape/data/bios/"
  done
  python3 - "$work/tape/blanco.dsk" <<'PY'
import sys
# A blank single-sided +3 disk: 40 tracks of nine 512-byte sectors numbered 1 to 9.
tracks, sectors = 40, 9
info = b"MV - CPCEMU Disk-File\r\nDisk-Info\r\n" + b"plenumbra\0\0\0\0\0"
info += bytes([tracks, 1]) + (256 + sectors * 512).to_bytes(2, "little")
out = bytearray(info.ljust(256, b"\0"))
for t in range(tracks):
    head = bytearray(b"Track-Info\r\n".ljust(16, b"\0") + bytes([t, 0, 0, 0, 2, sectors, 0x52, 0xE5]))
    for r in range(1, sectors + 1):
        head += bytes([t, 0, r, 2, 0, 0, 0, 0])
    out += head.ljust(256, b"\0") + b"\xE5" * (sectors * 512)
open(sys.argv[1], "wb").write(out)
PY
  extra+=(-tape "$(winepath -w "$work/tape" 2>/dev/null)")
elif [ "${PLENUMBRA_REQUIRE_ALL:-0}" = 1 ]; then
  die "no roms/spectrum.rom in $testdata or no zmakebas, and PLENUMBRA_REQUIRE_ALL=1 needs the tape recorder run"
else
  say "no roms/spectrum.rom in $testdata or no zmakebas: the tape recorder run is left out"
fi
program=$(winepath -w "$build/plenumbra.exe")
run_folder=$(winepath -w "$work/run")
# A run from a console prompt as a person types it (script gives Wine a terminal for its
# console): the driver checks what the console showed of a name outside ASCII.
(cd "$work" && timeout 120 script -qec "wine cmd /c \"$program\" zx-spectrum-48k \"nope ñ ü.tap\" -headless \
  -frames 1 -datadir data" /dev/null >"$work/console.txt" 2>&1) || true
extra+=(-console "$(winepath -w "$work/console.txt" 2>/dev/null)")
# winepath leaves a Wine session behind that has no screen; a run joining it could make no
# window at all, so it ends before the run starts.
timeout 60 wineserver -k >/dev/null 2>&1 || true
export SDL_RENDER_DRIVER=software SDL_AUDIO_DRIVER=dummy
status=0
smoke_start=$SECONDS
# Wine's own processes are ended while the screen still exists, so that none of them
# complains after the driver's closing line.
timeout 900 xvfb-run -a -n $((200 + RANDOM % 500)) -s "-screen 0 1280x1024x24 -noreset" bash -c \
  'wine "$@"; status=$?; timeout 60 wineserver -k >/dev/null 2>&1; exit $status' smoke \
  "$build/plenumbra-smoke.exe" "$program" "$run_folder" "${extra[@]}" 2>&1 | tee "$work/smoke.log" || status=$?
# A fault as the program ends may leave its exit code 0: Wine's own line is the sign.
if grep -q '^wine: Unhandled' "$work/smoke.log"; then
  say "a program faulted under Wine: $(grep -m1 '^wine: Unhandled' "$work/smoke.log")"
  status=1
fi
# A driver ended from outside (another Wine session's wineserver -k) may exit 0 with no
# closing line: only its own count of no failure is a pass.
if [ "$status" = 0 ] && ! grep -Eq '[0-9]+ passed, 0 failed' "$work/smoke.log"; then
  say "the smoke driver ended without its closing line"
  status=1
fi
timeout 60 wineserver -k >/dev/null 2>&1 || true
timing_record "Wine smoke" $((SECONDS - smoke_start))
exit "$status"
