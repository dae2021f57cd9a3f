#!/usr/bin/env bash
# Bitmaps of every screen depth become Glide texels and frame-buffer pixels: each texel is the
# 5-6-5 form of the colour that the screen shows for its pixel, as ffmpeg reads the saved screen.
# An 8-bit pixel is a palette entry and a 16-bit one holds its fields already; neither is read as
# if it were 0x00RRGGBB.
. "$(dirname "$0")/../../lib/common.sh"

cp "$dist/GLIDE3X.DXE" .
export KAXO_GLIDE_JOURNAL=GLIDE.LOG
# Strong colours and a grey ramp, four by four, made by ImageMagick.
convert -size 4x4 xc:gray50 -fill "rgb(208,40,160)" -draw "point 0,0" \
    -fill "rgb(108,190,2)" -draw "point 1,0" -fill "rgb(92,55,253)" -draw "point 2,0" \
    -fill "rgb(64,64,64)" -draw "point 3,0" -fill "rgb(250,250,10)" -draw "point 0,1" \
    -fill "rgb(10,200,220)" -draw "point 1,1" -fill "rgb(130,20,20)" -draw "point 2,1" \
    -fill "rgb(255,255,255)" -draw "point 3,1" PNG24:picture.png
cat >texels.js <<'JS'
function Setup() {
    var b = new Bitmap("picture.png");
    ClearScreen(0);
    b.Draw(0, 0);
    SaveBmpImage("screen.bmp");
    fxInit();
    new TexInfo(b).DownloadMipMap(0, 0, 3);
    b.FxDrawLfb(0, 0, 1, false);
    fxShutdown();
    Stop();
}
function Loop() {}
JS

for depth in 8 16 32; do
    label="-b $depth"
    rm -f GLIDE.LOG screen.bmp
    run -r -b "$depth" texels.js
    expect_status 0
    expect_last "Kaxo OK"
    python3 - "$depth" <<'PY' || fail "$label: texels differ from the screen"
import subprocess, sys
raw = subprocess.run(["ffmpeg", "-loglevel", "error", "-i", "screen.bmp", "-vf", "crop=4:4:0:0",
                      "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
want = ["%04x" % ((raw[i] >> 3) << 11 | (raw[i + 1] >> 2) << 5 | raw[i + 2] >> 3)
        for i in range(0, len(raw), 3)]
lines = open("GLIDE.LOG").read().splitlines()
mip = next(l for l in lines if l.startswith("grTexDownloadMipMap")).split()[8:]
lfb = next(l for l in lines if l.startswith("grLfbWriteRegion")).split()[9:]
ok = True
for what, got, expected in (("texture", mip, want[:len(mip)]), ("frame buffer", lfb, want[:4])):
    if not got or got != expected:
        print("FAIL: -b %s %s texels %s, the screen's %s" % (sys.argv[1], what, got, expected))
        ok = False
sys.exit(0 if ok else 1)
PY
done
finish
