#!/usr/bin/env bash
# A frames-limited window run with a final capture, on the software renderer: the JSON
# record in its key order, a BMP that PIL opens at the window's size, the same picture
# twice, the scanline variant and a refused prefix.
# Usage: window_capture_test.sh <plenumbra> <work folder>
set -euo pipefail
program=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
export SDL_VIDEO_DRIVER=${SDL_VIDEO_DRIVER:-offscreen} SDL_AUDIO_DRIVER=dummy SDL_RENDER_DRIVER=software
run() { "$program" test-pattern -frames 100 -datadir "$work/data" "$@"; }

run -capturefinal "$work/a" 2>/dev/null
run -capturefinal "$work/b" 2>/dev/null
crc=$(sed -n 's/.*"video_crc32": "\(.*\)".*/\1/p' "$work/a.json")
expected=$(printf '{\n  "frame": 100,\n  "width": 640,\n  "height": 480,\n  "video_crc32": "%s",\n  "crt": "off"\n}\n' "$crc")
[ "$(cat "$work/a.json"; echo x)" = "$expected"$'\nx' ] || { echo "unexpected record:"; cat "$work/a.json"; exit 1; }
cmp "$work/a.json" "$work/b.json" || { echo "two runs differ"; exit 1; }
# The golden of the software renderer (looked at: the colour bars at twice their size).
if [ "${SDL_VIDEO_DRIVER}" = offscreen ] && [ "$crc" != 7d168d9a ]; then echo "crc $crc"; exit 1; fi
/usr/bin/python3 - "$work/a.bmp" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1])
assert im.size == (640, 480) and im.mode == "RGB", (im.size, im.mode)
PY

log=$(run -crt full -capturefinal "$work/crt" 2>&1)
grep -q '"crt": "fallback"' "$work/crt.json"
[ "$(grep -c 'efecto CRT: el camino completo' <<<"$log")" = 1 ]
/usr/bin/python3 - "$work/crt.bmp" <<'PY'
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
# Picture line 1 is output rows 2 and 3 at scale 2: darker than rows 0, 1, 4 and 5.
column = [sum(im.getpixel((10, y))) for y in range(6)]
assert column[2] < column[1] and column[3] < column[4] and column[0] == column[1] == column[4] == column[5], column
PY

set +e
err=$(run -capturefinal /proc/no-such-folder/out 2>&1 >/dev/null); rc=$?
set -e
[ $rc -eq 8 ] || { echo "exit $rc"; exit 1; }
grep -q 'no se pudo escribir' <<<"$err"
echo ok
