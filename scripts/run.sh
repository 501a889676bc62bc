#!/usr/bin/env bash
# Sets up, builds (if needed) and runs plenumbra with the given arguments. Only the
# program itself writes to standard output.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=${PLENUMBRA_BUILD:-$root/build}
log=$(mktemp)
if ! bash "$here/build.sh" "$build" >"$log" 2>&1; then
  cat "$log" >&2; rm -f "$log"; exit 1
fi
rm -f "$log"
exec "$build/app/plenumbra" "$@"
