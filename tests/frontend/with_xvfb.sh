#!/usr/bin/env bash
# with_xvfb.sh <command...>: runs the command on an X server of its own and ends the server
# after it, whatever the command's end. The server chooses a free display itself and names it
# once it takes connections (-displayfd), so that entries started together never race for a
# display number, as "xvfb-run -a" does.
set -euo pipefail
dir=$(mktemp -d "${TMPDIR:-/tmp}/plenumbra-xvfb.XXXXXX")
server=
command=
finish() {
  local status=$? pid
  for pid in $command $server; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$dir"
  exit $status
}
trap finish EXIT
trap 'exit 143' TERM INT HUP
mkfifo "$dir/display"
# The server must not reset when its last client leaves: the tests quit SDL between cases,
# and a connection opened while the server resets fails (often, on a loaded machine).
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$dir/display" >"$dir/log" 2>&1 &
server=$!
# The line comes once the server listens; a server that fails closes the pipe unwritten.
display=
read -r display <"$dir/display" || true
if [ -z "$display" ]; then
  echo "with_xvfb.sh: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
# In the background, so that a signal to end the run is taken at once and ends it too.
DISPLAY=":$display" "$@" &
command=$!
status=0
wait "$command" || status=$?
command=
exit $status
