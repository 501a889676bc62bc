#!/usr/bin/env bash
# Cross-builds the program for 64-bit Windows on Debian 12: build-windows/plenumbra.exe and
# the smoke driver beside it. Installs what it lacks, builds SDL3 for Windows once (static)
# into the dependency cache, then the program. Progress goes to standard error.
# Usage: build-windows.sh [extra cmake arguments]
# PLENUMBRA_WINDOWS_BUILD names another build folder; PLENUMBRA_JOBS limits the jobs.
# PLENUMBRA_WINE_NEXT=1 installs the Wine smoke run's packages while the program compiles.
set -euo pipefail
exec 3>&1 1>&2

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=${PLENUMBRA_WINDOWS_BUILD:-$root/build-windows}
# shellcheck source=jobs.sh
source "$here/jobs.sh"
jobs=$(build_jobs)
export PLENUMBRA_DEPS=${PLENUMBRA_DEPS:-$HOME/.cache/plenumbra-deps}
deps=$PLENUMBRA_DEPS

say() { printf 'build-windows: %s\n' "$*"; }
die() { printf 'build-windows: error: %s\n' "$*"; exit 1; }

# shellcheck source=timing.sh
source "$here/timing.sh"
timing_begin
# shellcheck source=debian-packages.sh
source "$here/debian-packages.sh"
toolchain=$root/cmake/mingw-w64.cmake
sdl=$deps/sdl3-windows

set_up() {
  # The sources of SDL3, Dear ImGui and the LZMA SDK come from setup.sh's cache.
  bash "$here/setup.sh"
  need_packages g++-mingw-w64-x86-64-posix libz-mingw-w64-dev libstb-dev libfmt-dev nlohmann-json3-dev \
    python3 python3-pil
  # The Debian tarball lacks the prebuilt Direct3D shaders, and Direct3D 12 does not build
  # with mingw-w64 10: the renderers left are OpenGL and software. The GPU, Vulkan and camera
  # parts are never used by the program and only lengthen the build.
  local options=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TESTS=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_EXAMPLES=OFF
    -DSDL_INSTALL_TESTS=OFF -DSDL_RENDER_D3D=OFF -DSDL_RENDER_D3D11=OFF -DSDL_RENDER_D3D12=OFF
    -DSDL_GPU=OFF -DSDL_VULKAN=OFF -DSDL_CAMERA=OFF)
  local stamp; stamp="$(cat "$deps/src/sdl3.stamp") ${options[*]}"
  if [ -f "$sdl/.built" ] && [ "$(cat "$sdl/.built")" = "$stamp" ]; then
    return 0
  fi
  say "building SDL3 for Windows (once)"
  rm -rf "$deps/build/sdl3-windows" "$sdl"
  cmake -S "$deps/src/sdl3" -B "$deps/build/sdl3-windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$sdl" -DCMAKE_INSTALL_LIBDIR=lib \
    "${options[@]}" >"$deps/sdl3-windows-configure.log" 2>&1 ||
    { tail -c 3000 "$deps/sdl3-windows-configure.log"; die "SDL3 configuration failed"; }
  cmake --build "$deps/build/sdl3-windows" -j "$jobs" >"$deps/sdl3-windows-build.log" 2>&1 ||
    { tail -c 3000 "$deps/sdl3-windows-build.log"; die "SDL3 build failed"; }
  cmake --install "$deps/build/sdl3-windows" >/dev/null
  echo "$stamp" >"$sdl/.built"
  rm -rf "$deps/build/sdl3-windows"
}
timed "set-up (Windows)" set_up

# Header-only libraries from Debian's -dev packages, in a folder of their own so that the
# cross compiler never sees the rest of /usr/include.
headers=$build/host-headers
mkdir -p "$headers"
for dir in /usr/include/fmt /usr/include/nlohmann /usr/include/stb; do
  [ -d "$dir" ] || die "$dir is missing"
  ln -sfn "$dir" "$headers/$(basename "$dir")"
done

# The download waits on the network and the build on the processors: side by side, the
# packages cost the smoke run nothing. A failure here is the smoke run's to retry and report.
wine_pid=""
if [ "${PLENUMBRA_WINE_NEXT:-0}" = 1 ]; then
  (need_packages "${wine_packages[@]}") >"$build/wine-packages.log" 2>&1 &
  wine_pid=$!
fi

generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja -DCMAKE_BUILD_TYPE=Release)
build_program() {
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DPLENUMBRA_DEPS="$deps" -DPLENUMBRA_HEADER_ONLY_DIR="$headers" \
    -DPLENUMBRA_TESTS=OFF -DPLENUMBRA_BENCH=OFF "$@"
  cmake --build "$build" -j "$jobs"
}
timed "Windows build" build_program "$@"
if [ -n "$wine_pid" ] && ! wait "$wine_pid"; then
  say "Wine's packages did not install beside the build (see $build/wine-packages.log)"
fi
say "wrote $build/plenumbra.exe"
