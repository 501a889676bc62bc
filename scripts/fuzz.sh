#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with Debian's clang 19, whose front end reads
# libstdc++'s <expected>, and runs each for the given number of seconds (default 60).
# Usage: scripts/fuzz.sh [seconds] [target ...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
seconds=${1:-60}; shift || true
build=${PLENUMBRA_FUZZ_BUILD:-$root/build-fuzz}
bash "$here/setup.sh" >&2
for p in clang-19 libclang-rt-19-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
    { [ "$(id -u)" -eq 0 ] && apt-get install -y -qq --no-install-recommends "$p" >/dev/null || sudo apt-get install -y -qq "$p" >/dev/null; }
done
export PLENUMBRA_DEPS=${PLENUMBRA_DEPS:-$HOME/.cache/plenumbra-deps}
CC=clang-19 CXX=clang++-19 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPLENUMBRA_FUZZ=ON -DPLENUMBRA_TESTS=OFF -DPLENUMBRA_BENCH=OFF -DPLENUMBRA_WITH_UI=OFF \
  -DPLENUMBRA_DEPS="$PLENUMBRA_DEPS" >&2
cmake --build "$build" -j "$(nproc)" >&2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(cd "$build/fuzz" && find . -maxdepth 1 -type f -executable -name 'fuzz_*' -printf '%f\n' | sort)
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  seeds=()
  [ "$t" != fuzz_definition ] || seeds=("$root/data/machines")
  [ ! -d "$root/fuzz/seeds/$t" ] || seeds+=("$root/fuzz/seeds/$t")
  if [ "$t" = fuzz_zx81_ace_definition ]; then
    mkdir -p "$build/seeds/$t" && cp "$root/data/machines/zx81.json" "$root/data/machines/jupiter-ace.json" "$build/seeds/$t/"
    seeds=("$build/seeds/$t")
  fi
  if [ "$t" = fuzz_cpc_definition ]; then
    mkdir -p "$build/seeds/$t" && cp "$root"/data/machines/cpc-*.json "$root/data/machines/gx4000.json" "$build/seeds/$t/"
    seeds=("$build/seeds/$t")
  fi
  echo "fuzz: $t for ${seconds}s" >&2
  "$build/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 "$build/corpus/$t" "${seeds[@]}" 2>&1 | grep -E '^stat::number_of_executed_units|ERROR|SUMMARY' || true
done
