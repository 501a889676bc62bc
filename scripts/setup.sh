#!/usr/bin/env bash
# Installs what the build and tests need on a Debian 12 machine, then builds the three
# libraries Debian 12 has no binary package of, from Debian's source packages, into a
# cache outside the tree. Idempotent: a second run only checks. All progress goes to
# standard error so callers can keep standard output for the program.
set -euo pipefail
exec 3>&1 1>&2

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=deps.env
source "$here/deps.env"
# shellcheck source=jobs.sh
source "$here/jobs.sh"
deps=${PLENUMBRA_DEPS:-$HOME/.cache/plenumbra-deps}
mkdir -p "$deps/src"

say() { printf 'setup: %s\n' "$*"; }
die() { printf 'setup: error: %s\n' "$*"; exit 1; }
sudo_if() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(
  build-essential cmake ninja-build ccache pkg-config git ca-certificates xz-utils
  libfmt-dev nlohmann-json3-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool zip unzip p7zip-full python3 python3-pil libstb-dev strace
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxfixes-dev libxi-dev
  libxss-dev libxtst-dev libxkbcommon-dev libasound2-dev libpulse-dev
  libgl-dev libegl-dev libgles-dev libdbus-1-dev libudev-dev
  # The layout check of CI (check-format.sh).
  clang-format
  # Real media and ROMs the tests make or run: tapes, BASIC, disks, Z80 fixtures, MSX BIOS.
  zmakebas fuse-emulator-utils pasmo binutils-z80 mtools cbios opense-basic
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! ls /var/lib/apt/lists/*_Packages* >/dev/null 2>&1; then sudo_if apt-get update -qq; fi
  if ! sudo_if apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
    sudo_if apt-get update -qq
    sudo_if apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
fi

# A private apt state for source packages: the machine's own apt setup stays untouched.
apt_dir="$deps/apt"
apt_opts=()
mirror() {
  local m=""
  if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
    m=$(awk '/^URIs:/ {print $2}' /etc/apt/sources.list.d/*.sources | grep -v -- '-security' | head -n 1)
  fi
  if [ -z "$m" ] && [ -f /etc/apt/sources.list ]; then
    m=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' /etc/apt/sources.list | grep -v -- '-security' | head -n 1)
  fi
  [ -n "$m" ] || die "no Debian mirror found in the apt configuration"
  printf '%s' "${m%/}"
}
private_apt() {
  [ ${#apt_opts[@]} -eq 0 ] || return 0
  local m; m=$(mirror)
  mkdir -p "$apt_dir/lists/partial"
  : > "$apt_dir/sources.list"
  for suite in bookworm trixie sid; do
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $m $suite main" >> "$apt_dir/sources.list"
  done
  apt_opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=-"
            -o "Dir::State::Lists=$apt_dir/lists" -o "APT::Get::List-Cleanup=0")
  say "reading source package lists from $m"
  apt-get "${apt_opts[@]}" update -qq >/dev/null 2>&1 || die "could not read the source package lists"
}

# fetch_source <name> <package> <version> <series regexp> -> unpacks into $deps/src/<name>
fetch_source() {
  local name=$1 pkg=$2 version=$3 series=$4
  local stamp="$deps/src/$name.stamp"
  [ -f "$stamp" ] && return 0
  private_apt
  local work="$deps/download/$name"
  rm -rf "$work" && mkdir -p "$work"
  if ! (cd "$work" && apt-get "${apt_opts[@]}" source --download-only -qq "$pkg=$version" >/dev/null 2>&1); then
    local newest
    newest=$(apt-cache "${apt_opts[@]}" showsrc "$pkg" 2>/dev/null | awk '/^Version:/ {print $2}' |
             awk -v s="$series" '$0 ~ s' | sort -V | tail -n 1)
    [ -n "$newest" ] || die "the source package '$pkg' cannot be had from the Debian mirror"
    say "warning: $pkg $version is no longer served; using $newest"
    (cd "$work" && apt-get "${apt_opts[@]}" source --download-only -qq "$pkg=$newest" >/dev/null) ||
      die "could not download the source package '$pkg'"
    version=$newest
  fi
  local orig; orig=$(ls "$work"/*.orig.tar.* 2>/dev/null | head -n 1)
  [ -n "$orig" ] || die "the source package '$pkg' has no original tarball"
  rm -rf "$deps/src/$name" && mkdir -p "$deps/src/$name"
  tar -xf "$orig" -C "$deps/src/$name"
  # Most tarballs hold one top folder; flatten it so paths do not carry the version.
  local entries; entries=$(ls -A "$deps/src/$name")
  if [ "$(echo "$entries" | wc -l)" -eq 1 ] && [ -d "$deps/src/$name/$entries" ]; then
    local top="$deps/src/$name/$entries"
    find "$top" -mindepth 1 -maxdepth 1 -exec mv {} "$deps/src/$name/" \;
    rmdir "$top"
  fi
  echo "$pkg $version" > "$stamp"
  rm -rf "$work"
  say "unpacked $pkg $version"
}

fetch_source sdl3 "$SDL3_PKG" "$SDL3_VERSION" "$SDL3_SERIES"
fetch_source imgui "$IMGUI_PKG" "$IMGUI_VERSION" "$IMGUI_SERIES"
fetch_source lzma "$LZMA_PKG" "$LZMA_VERSION" "$LZMA_SERIES"
[ -f "$deps/src/lzma/C/7zDec.c" ] || die "the 7zip source package has no C decoder files"
[ -f "$deps/src/imgui/backends/imgui_impl_sdlrenderer3.cpp" ] || die "the imgui source package has no SDL3 backends"

# The program draws through SDL's 2D renderer and never uses its GPU or camera parts, which
# are left out to keep this build short. The options are part of the stamp: changing them
# builds SDL again.
sdl3_options=(-DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TESTS=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_EXAMPLES=OFF
  -DSDL_INSTALL_TESTS=OFF -DSDL_X11=ON -DSDL_WAYLAND=OFF -DSDL_VULKAN=OFF -DSDL_KMSDRM=OFF
  -DSDL_ALSA=ON -DSDL_PULSEAUDIO=ON -DSDL_PIPEWIRE=OFF -DSDL_JACK=OFF -DSDL_SNDIO=OFF
  -DSDL_OFFSCREEN=ON -DSDL_DUMMYVIDEO=ON -DSDL_DUMMYAUDIO=ON -DSDL_DISKAUDIO=OFF
  -DSDL_GPU=OFF -DSDL_CAMERA=OFF)
sdl3_stamp="$(cat "$deps/src/sdl3.stamp") ${sdl3_options[*]}"
if [ ! -f "$deps/sdl3/.built" ] || [ "$(cat "$deps/sdl3/.built")" != "$sdl3_stamp" ]; then
  say "building SDL3 (once)"
  rm -rf "$deps/build/sdl3" "$deps/sdl3"
  cmake -S "$deps/src/sdl3" -B "$deps/build/sdl3" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$deps/sdl3" -DCMAKE_INSTALL_LIBDIR=lib "${sdl3_options[@]}" \
    >"$deps/sdl3-configure.log" 2>&1 ||
    { tail -c 3000 "$deps/sdl3-configure.log"; die "SDL3 configuration failed"; }
  cmake --build "$deps/build/sdl3" -j "$(build_jobs)" >"$deps/sdl3-build.log" 2>&1 ||
    { tail -c 3000 "$deps/sdl3-build.log"; die "SDL3 build failed"; }
  cmake --install "$deps/build/sdl3" >/dev/null
  echo "$sdl3_stamp" >"$deps/sdl3/.built"
  rm -rf "$deps/build/sdl3"
fi
say "dependencies ready in $deps"
