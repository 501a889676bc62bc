#!/usr/bin/env bash
# A frames-limited window run with a final capture, on the software renderer: the JSON
# record in its key order, a BMP that PIL opens at the window's size, the same picture
# twice, the scanline variant and a refused prefix. On the default renderer and on the
# software one, the record's CRC is the documented formula over the BMP's pixels.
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

# The formula: rows top to bottom, each pixel blue, green, red and a zero byte, zlib's CRC-32.
formula_crc() {
  /usr/bin/python3 - "$1" <<'PY'
import sys, zlib
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
data = bytearray()
for r, g, b in im.getdata():
    data += bytes((b, g, r, 0))
print(f"{zlib.crc32(bytes(data)):08x}")
PY
}
for renderer in default software; do
  if [ $renderer = default ]; then
    env -u SDL_RENDER_DRIVER "$program" test-pattern -frames 100 -datadir "$work/data" \
      -capturefinal "$work/r-$renderer" 2>/dev/null
  else
    run -capturefinal "$work/r-$renderer" 2>/dev/null
  fi
  got=$(sed -n 's/.*"video_crc32": "\(.*\)".*/\1/p' "$work/r-$renderer.json")
  want=$(formula_crc "$work/r-$renderer.bmp")
  [ "$got" = "$want" ] || { echo "$renderer renderer: record $got, formula over the BMP $want"; exit 1; }
done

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
