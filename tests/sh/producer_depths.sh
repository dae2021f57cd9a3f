#!/usr/bin/env bash
# Every producer of pixels that writes into a bitmap whose depth it did not choose, played at 8,
# 16, 24 and 32 bits and on the small screen: pictures loaded and drawn (plain, scaled,
# translucent), a 32-bit bitmap drawn, an MPEG-1 frame, a FLIC frame, a GIF frame, an SVG drawing
# rendered into a bitmap of the screen's depth and into a 32-bit one, and the GL's pixels read
# into a bitmap, also after the screen's own pixels went through the GL. ffmpeg reads the saved screens, and each box must hold what the 32-bit screen
# holds as the depth holds it: exactly at 24 bits and on the small screen, cut to 5, 6 and 5 bits
# and widened again at 16, and the nearest entry of the palette at 8. PDFGen.AddRgb of the 8-bit
# screen's copy holds the same colours, as pdfimages takes them out of the document.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/common.sh"
source "$tests/lib/preload.sh"

lavfi() { ffmpeg -loglevel error -f lavfi -i "testsrc2=size=64x48:rate=$1" "${@:2}"; }
lavfi 1 -frames:v 1 pic.png
ffmpeg -loglevel error -i pic.png pic.qoi
ffmpeg -loglevel error -i pic.png -pix_fmt yuvj420p pic.jpg
lavfi 10 -frames:v 3 anim.gif
lavfi 25 -frames:v 8 -c:v mpeg1video -q:v 2 -f mpeg clip.mpg
cp "$tests/fixtures/media/wave.flc" .
# The strong colours of a user's picture that the palette's far entries once spoiled.
python3 - <<'PY'
import struct, zlib
pixels = [(208, 40, 160), (108, 190, 2), (92, 55, 253), (64, 64, 64)]
raw = b"\0" + bytes(c for p in pixels for c in p)
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
open("strong.png", "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 1, 8, 2, 0, 0, 0))
                               + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
PY
cat >shapes.svg <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="48">
  <rect x="0" y="0" width="40" height="48" fill="#ff0000"/>
  <rect x="20" y="8" width="40" height="32" fill="#00ff00" fill-opacity="0.5"/>
  <circle cx="50" cy="38" r="9" fill="#2040c0"/>
</svg>
SVG

cat >producers.js <<'JS'
var W = 64, H = 48, strip = 200;
// The palette as the screen shows it, one entry a pixel, at 8 bits.
function Palette() {
    if (GetScreenMode() == 8) for (var i = 0; i < 256; i++) Plot(i, strip + (i >> 6), i);
}
function Setup() {
    ClearScreen(0);
    var pic = new Bitmap("pic.png");
    pic.Draw(0, 0);
    pic.DrawAdvanced(0, 0, 32, 24, W, 0, W, H);
    var full = new Bitmap("pic.qoi"); // 32 bits deep on every screen
    full.Draw(2 * W, 0);
    full.DrawTrans(3 * W, 0);
    new Bitmap("pic.jpg").Draw(4 * W, 0);

    var clip = new MPEG1("clip.mpg", false);
    for (var i = 0; i < 200 && !clip.HasEnded(); i++) { clip.Play(0, H); Sleep(10); }
    clip.Close();
    new GIFAnim("anim.gif").PlayFrame(W, H);
    var own = new Bitmap(0, 0, W, H); // the screen's depth
    own.RenderSVG("shapes.svg");
    own.Draw(2 * W, H);
    var deep = new Bitmap(W, H);
    deep.RenderSVG("shapes.svg");
    deep.Draw(3 * W, H);

    // A smoothly shaded square of the GL's, read back into a bitmap.
    glInit();
    glViewport(0, 0, GL.WIDTH, GL.HEIGHT);
    glMatrixMode(GL.PROJECTION);
    glLoadIdentity();
    glOrtho(0, GL.WIDTH, 0, GL.HEIGHT, -1, 1);
    glMatrixMode(GL.MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL.COLOR_BUFFER_BIT);
    glShadeModel(GL.SMOOTH);
    glBegin(GL.QUADS);
    glColor3(1, 0.2, 0.6); glVertex2(0, 0);
    glColor3(0.1, 0.9, 0.1); glVertex2(W, 0);
    glColor3(0.3, 0.2, 1); glVertex2(W, H);
    glColor3(0.9, 0.9, 0.2); glVertex2(0, H);
    glEnd();
    glFlush();
    new Bitmap(glReadPixels(0, 0, W, H), W, H).Draw(4 * W, H);
    // The screen's own pixels through the GL and back: the upload reads them by their depth.
    var shown = new Bitmap(0, 0, W, H);
    glClear(GL.COLOR_BUFFER_BIT);
    glRasterPos2(0, 0);
    glDrawPixels(shown);
    glFlush();
    new Bitmap(glReadPixels(0, 0, W, H), W, H).Draw(W, 2 * H);

    new Bitmap("strong.png").Draw(0, 2 * H);
    Palette();
    SaveQoiImage("screen.qoi");

    // The screen's copy into a document, through the colours of its depth.
    var pdf = new PDFGen(200, 200);
    pdf.AppendPage();
    pdf.AddRgb(0, 0, 5 * W, 3 * H, new Bitmap(0, 0, 5 * W, 3 * H));
    pdf.Save("screen.pdf");

    // A FLIC sets the palette of an 8-bit screen: it comes last, on a screen of its own.
    ClearScreen(0);
    FlicOpen("wave.flc");
    for (var i = 0; i < 100 && FlicPlay(0, 0, false) === undefined; i++) Sleep(10);
    FlicClose();
    Palette();
    SaveQoiImage("flic.qoi");
    Println("TEST END");
    Stop();
}
function Loop() {}
JS

configs=("-b 32" "-b 24" "-b 16" "-b 8" "-w 320")
check_run() { expect_out "TEST END"; }
run_in_configs producers.js JSBOOT.ZIP pic.png pic.qoi pic.jpg anim.gif clip.mpg wave.flc \
    strong.png shapes.svg
[ "$failures" -eq 0 ] || finish
for i in "${!configs[@]}"; do
    (cd "run$i" && pdfimages -png screen.pdf pdf)
done

python3 - "${configs[@]}" <<'PY' || fail "colours differ"
import math, subprocess, sys

configs = sys.argv[1:]
W, H, STRIP = 64, 48, 200
boxes = {"picture": (0, 0), "scaled": (W, 0), "32-bit Draw": (2 * W, 0),
         "32-bit DrawTrans": (3 * W, 0), "JPEG": (4 * W, 0), "MPEG-1": (0, H), "GIF": (W, H),
         "SVG at the screen's depth": (2 * W, H), "SVG at 32 bits": (3 * W, H),
         "glReadPixels": (4 * W, H), "glDrawPixels of the screen and back": (W, 2 * H)}
flic_box = (0, 0, 64, 48)
# The palette map's cells are 8 units a side and hold the entry nearest to their centres: a
# colour lies at most 3.5 * sqrt(3) from its cell's centre, so the entry it takes is at most
# twice that further from it than the truly nearest entry (Euclidean distance of the 8-bit
# components).
SLACK = 2 * 3.5 * math.sqrt(3)
bad = 0

def complain(text):
    global bad
    bad += 1
    if bad <= 30:
        print("FAIL: " + text)

def read(path):
    """Rows of (r, g, b) as ffmpeg reads the file."""
    size = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=width,height", "-of",
                           "csv=p=0", path], capture_output=True, text=True, check=True).stdout
    w, h = map(int, size.split(","))
    data = subprocess.run(["ffmpeg", "-loglevel", "error", "-i", path, "-frames:v", "1", "-f",
                           "rawvideo", "-pix_fmt", "rgb24", "-"], capture_output=True,
                          check=True).stdout
    return [[tuple(data[3 * (y * w + x):3 * (y * w + x) + 3]) for x in range(w)] for y in range(h)]

def widen(v, bits):
    v >>= 8 - bits
    return (v << (8 - bits) | v >> (2 * bits - 8)) & 255

def distance(a, b):
    return math.dist(a, b)

def judge(what, got, want, depth, palette):
    if depth in (24, 32):
        ok = got == want
        shown = want
    elif depth == 16:
        shown = (widen(want[0], 5), widen(want[1], 6), widen(want[2], 5))
        ok = got == shown
    else:
        nearest = min(palette, key=lambda e: distance(e, want))
        shown = nearest
        ok = got in palette and distance(got, want) <= distance(nearest, want) + SLACK
    if not ok:
        complain("%s: %s, where the 32-bit screen has %s (%s at this depth)" % (what, got, want, shown))
    return ok

def palette_of(screen):
    return {screen[STRIP + (i >> 6)][i] for i in range(256)}

ref = read("run0/screen.qoi")
ref_flic = read("run0/flic.qoi")
# The 32-bit screen itself: the GL drew its square, and gave the picture back as it got it.
def box(screen, x, y):
    return [row[x:x + W] for row in screen[y:y + H]]
if len({p for row in box(ref, 4 * W, H) for p in row}) < 100:
    complain("the GL's square is missing from the 32-bit screen")
if box(ref, W, 2 * H) != box(ref, 0, 0):
    complain("the picture did not come back from the GL unchanged at 32 bits")
for i, flags in enumerate(configs):
    depth = int(flags.split()[1]) if flags.startswith("-b") else 32
    screen = read("run%d/screen.qoi" % i)
    flic = read("run%d/flic.qoi" % i)
    palette = palette_of(screen) if depth == 8 else None
    for name, (bx, by) in boxes.items():
        for y in range(by, by + H):
            if not all(judge("%s %s at %d,%d" % (flags, name, x, y), screen[y][x], ref[y][x],
                             depth, palette) for x in range(bx, bx + W)):
                break
    # The strong colours take their nearest entries themselves.
    for x, want in enumerate(ref[2 * H][:4]):
        got = screen[2 * H][x]
        if depth == 8:
            nearest = min(palette, key=lambda e: distance(e, want))
            if got != nearest:
                complain("%s: strong colour %s shows as %s, not %s" % (flags, want, got, nearest))
        else:
            judge("%s strong colour %d" % (flags, x), got, want, depth, palette)
    flic_palette = palette_of(flic) if depth == 8 else None
    for y in range(flic_box[1], flic_box[3]):
        if not all(judge("%s FLIC at %d,%d" % (flags, x, y), flic[y][x], ref_flic[y][x], depth,
                         flic_palette) for x in range(flic_box[0], flic_box[2])):
            break
    # The document holds the screen's own colours, as they are at this depth.
    image = read("run%d/pdf-000.png" % i)
    for y in range(3 * H):
        row = [image[y][x] for x in range(5 * W)]
        if row != screen[y][:5 * W]:
            x = next(x for x in range(5 * W) if row[x] != screen[y][x])
            complain("%s: AddRgb pixel %d,%d is %s, the screen %s" % (flags, x, y, row[x], screen[y][x]))
            break
sys.exit(1 if bad else 0)
PY
finish
