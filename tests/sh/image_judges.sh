#!/usr/bin/env bash
# What Kaxo saves, other programs read with the same pixels: ffmpeg and ImageMagick decode each
# saved file to raw RGB bytes, which must be the ones drawn.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
cat >save.js <<'JS'
function Setup() {
    var b = new Bitmap([0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                        0xFF000000, 0xFF0A141E, 0xFFC86432, 0xFF808080], 4, 2);
    b.SavePngImage("k.png");
    b.SaveQoiImage("k.qoi");
    b.SaveBmpImage("k.bmp");
    b.SavePcxImage("k.pcx");
    b.SaveTgaImage("k.tga");
    new Bitmap(32, 32, 0xFFC86432).SaveWebpImage("flat.webp");
    // The screen at 16 bits: its true colours, whatever its depth.
    ClearScreen(0);
    b.Draw(0, 0);
    SaveQoiImage("screen.qoi");
    Stop();
}
function Loop() {}
JS
timeout -k 5 60 "$kaxo" -r -b 16 save.js >stdout 2>&1 || { cat stdout; exit 1; }
want=ff000000ff000000ffffffff0000000a141ec86432808080
fails=0
judge() {
    local file=$1 tool=$2 got
    if [ "$tool" = ffmpeg ]; then
        got=$(ffmpeg -loglevel error -i "$file" -f rawvideo -pix_fmt rgb24 - | xxd -p | tr -d '\n')
    else
        got=$(convert "$file" -depth 8 rgb:- | xxd -p | tr -d '\n')
    fi
    if [ "$got" != "$3" ]; then echo "FAIL: $tool reads $file as $got, not $3"; fails=1; fi
}
for f in k.png k.qoi k.bmp k.tga; do judge "$f" ffmpeg "$want"; done
# This ImageMagick reads the rows of every bottom-up TGA file in reverse (ffmpeg does not).
for f in k.png k.bmp k.pcx; do judge "$f" magick "$want"; done
# The 16-bit screen: pure colours survive its 5 and 6 bits a channel exactly.
got=$(ffmpeg -loglevel error -i screen.qoi -vf crop=w=4:h=1:x=0:y=0 -f rawvideo -pix_fmt rgb24 - | xxd -p | tr -d '\n')
[ "$got" = ff000000ff000000ffffffff ] || { echo "FAIL: the 16-bit screen saved as $got"; fails=1; }
got=$(ffmpeg -loglevel error -i flat.webp -vf crop=w=2:h=2:x=16:y=16 -f rawvideo -pix_fmt rgb24 - | head -c 3 | xxd -p)
python3 -c "
import sys
got = bytes.fromhex('$got'); want = (0xC8, 0x64, 0x32)
sys.exit(0 if all(abs(a - b) <= 4 for a, b in zip(got, want)) else 'FAIL: webp pixel ' + '$got')" || fails=1
exit $fails
