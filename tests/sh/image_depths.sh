#!/usr/bin/env bash
# Every kind of image at every screen depth and at the small screen: loaded, drawn with Draw and
# DrawTrans over blue, and saved in every format; ffmpeg reads what was saved and what the screen
# showed, and the pixels must be the ones that ffmpeg reads from the file itself: exactly where
# the depth holds them (32 and 24 bits, and pictures with alpha, which stay 32 bits deep), cut
# to 5, 6 and 5 bits at 16 bits, and at 8 bits each pixel the entry of the palette nearest to
# it (within the rounding of the program's table), the palette read back from a saved screen.
# Opaque files stay opaque in every saved file and on the screen.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/common.sh"
pictures="$tests/fixtures/pictures"
media="$tests/fixtures/media"

inputs=(rle8.bmp rle4.bmp pal1.bmp os2.bmp v5.bmp argb.bmp 565.bmp rgb.pcx pal8.pcx ega.pcx
        bgr1.tga bgra1.tga pal1.tga grey1.tga 555_0.tga rgb.png rgba.png grey8.png pal.png
        paltrns.png rgb16.png interlaced.png)
for f in "${inputs[@]}"; do cp "$pictures/$f" .; done
cp "$media/known.jpg" "$media/progressive.jpg" "$media/known.qoi" "$media/alpha.webp" "$media/known.webp" .
inputs+=(known.jpg progressive.jpg known.qoi alpha.webp known.webp)

list=$(printf '"%s",' "${inputs[@]}")
cat >depths.js <<JS
var inputs = [${list%,}];
function Setup() {
    if (GetScreenMode() == 8) {
        ClearScreen(0);
        for (var i = 0; i < 256; i++) Plot(i, 0, i);
        SaveQoiImage("palette.qoi");
    }
    var blue = Color(0, 0, 255);
    inputs.forEach(function (name) {
        var b = new Bitmap(name);
        ClearScreen(blue);
        b.Draw(0, 0);
        SaveQoiImage(name + ".draw.qoi");
        ClearScreen(blue);
        b.DrawTrans(0, 0);
        SaveQoiImage(name + ".trans.qoi");
        b.SaveBmpImage(name + ".s.bmp");
        b.SavePcxImage(name + ".s.pcx");
        b.SaveTgaImage(name + ".s.tga");
        b.SavePngImage(name + ".s.png");
        b.SaveQoiImage(name + ".s.qoi");
        b.SaveWebpImage(name + ".s.webp");
        Println("loaded " + name + " " + b.width + " " + b.height);
    });
    Stop();
}
function Loop() {}
JS

configs=("-b 8" "-b 16" "-b 24" "-b 32" "-w 320")
# Each configuration in a folder of its own, all at once.
check_run() {
    for f in "${inputs[@]}"; do
        grep -q -F "loaded $f " stdout || fail "$label: $f not loaded"
    done
}
run_in_configs depths.js JSBOOT.ZIP "${inputs[@]}"
[ "$failures" -eq 0 ] && python3 - "${configs[@]}" -- "${inputs[@]}" <<'PY' || fail "pixels differ"
import concurrent.futures, math, subprocess, sys

args = sys.argv[1:]
configs, names = args[:args.index("--")], args[args.index("--") + 1:]
bad = 0

def rgba(path, crop=None):
    """The RGBA bytes that ffmpeg reads from a file, cropped to the picture's box. Of 16-bit
    PNGs the high bytes, which is how Kaxo reads them (ffmpeg rounds)."""
    vf = ["-vf", "crop=%d:%d:0:0" % crop] if crop else []
    wide = path.endswith("16.png")
    out = subprocess.run(["ffmpeg", "-loglevel", "error", "-i", path, *vf, "-frames:v", "1",
                          "-f", "rawvideo", "-pix_fmt", "rgba64be" if wide else "rgba", "-"],
                         capture_output=True).stdout
    return out[::2] if wide else out

def size(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "stream=width,height", "-of", "csv=p=0", path],
                         capture_output=True, text=True, check=True).stdout.split(",")
    return int(out[0]), int(out[1])

def widen(v, bits):
    v >>= 8 - bits
    out, at = 0, 8 - bits
    while at > -bits:
        out |= v << at if at >= 0 else v >> -at
        at -= bits
    return out & 255

# The program's palette map has cells of 8 units a side and holds the entry nearest to each
# cell's centre: the entry that a colour takes is at most twice 3.5 * sqrt(3) further from it
# than the truly nearest entry (Euclidean distance of 8-bit components).
SLACK = 2 * 3.5 * math.sqrt(3)
palettes = {}
for i, flags in enumerate(configs):
    if flags == "-b 8":
        row = rgba("run%d/palette.qoi" % i, (256, 1))
        palettes[i] = [tuple(row[4 * e:4 * e + 3]) for e in range(256)]

def entry_of(palette, colour):
    """The palette entry that a file shows as `colour`: savers widen the palette's 6-bit
    components their own ways, which moves them by up to 3."""
    e = min(palette, key=lambda p: math.dist(p, colour))
    return e if max(abs(a - b) for a, b in zip(e, colour)) <= 3 else None

savers = ("bmp", "pcx", "tga", "png", "qoi", "webp")
pool = concurrent.futures.ThreadPoolExecutor(16)
sizes = {n: pool.submit(size, n) for n in names}
originals = {n: pool.submit(rgba, n) for n in names}
reads = {}
for i, flags in enumerate(configs):
    for n in names:
        w, h = sizes[n].result()
        for ext in savers:
            reads[i, n, ext] = pool.submit(rgba, "run%d/%s.s.%s" % (i, n, ext))
        for kind in ("draw", "trans"):
            reads[i, n, kind] = pool.submit(rgba, "run%d/%s.%s.qoi" % (i, n, kind), (w, h))

def complain(flags, what):
    global bad
    bad += 1
    if bad <= 30:
        print("FAIL (%s): %s" % (flags, what))

for i, flags in enumerate(configs):
    depth = int(flags.split()[1]) if flags.startswith("-b") else 32
    for name in names:
        orig = originals[name].result()
        alpha = any(orig[k] != 255 for k in range(3, len(orig), 4))
        # JPEG decoders may round their transforms differently: a little room for that alone,
        # and a step more where that rounding crosses a step of a 16-bit screen.
        room = (6 if depth != 16 else 14) if name.endswith(".jpg") else 0
        # Pictures with alpha and the codecs' pictures stay 32 bits deep on every screen.
        full = alpha or name.endswith((".qoi", ".webp"))

        def judge(what, got, exact_depth, check_alpha, tolerance=0, mean_limit=None):
            """Colours as a screen of `exact_depth` bits holds them, alpha where kept."""
            if len(got) != len(orig):
                complain(flags, "%s: %s has %d bytes, not %d" % (name, what, len(got), len(orig)))
                return
            if exact_depth == 8 and mean_limit is None:
                palette = palettes[i]
                for p in range(len(orig) // 4):
                    if check_alpha and got[4 * p + 3] != orig[4 * p + 3]:
                        complain(flags, "%s: %s alpha %d at pixel %d, not %d" % (name, what, got[4 * p + 3], p, orig[4 * p + 3]))
                        return
                    want, shown = orig[4 * p:4 * p + 3], got[4 * p:4 * p + 3]
                    nearest = min(palette, key=lambda e: math.dist(e, want))
                    e = entry_of(palette, shown)
                    if e is None or math.dist(e, want) > math.dist(nearest, want) + SLACK + room * math.sqrt(3):
                        complain(flags, "%s: %s pixel %d is %s for %s, whose nearest entry is %s" % (name, what, p, tuple(shown), tuple(want), nearest))
                        return
                return
            worst = total = 0
            for k in range(len(orig)):
                if k % 4 == 3:
                    if check_alpha and got[k] != orig[k]:
                        complain(flags, "%s: %s alpha %d at pixel %d, not %d" % (name, what, got[k], k // 4, orig[k]))
                        return
                    continue
                want = orig[k] if exact_depth != 16 else widen(orig[k], 6 if k % 4 == 1 else 5)
                worst = max(worst, abs(got[k] - want))
                total += abs(got[k] - want)
            mean = total / (len(orig) * 3 / 4)
            # Lossy files are judged on the whole, never noise.
            if exact_depth == 8:
                if mean > mean_limit:
                    complain(flags, "%s: %s is %.1f from the picture on the whole" % (name, what, mean))
            elif worst > max(tolerance, room):
                complain(flags, "%s: %s differs by %d" % (name, what, worst))

        bitmap_depth = 32 if full else depth
        for ext in savers:
            got = reads[i, name, ext].result()
            # Savers without alpha write opaque pixels; those with alpha keep it.
            keeps = ext in ("png", "qoi", "webp") or (ext == "tga" and bitmap_depth == 32)
            # The TGA saver writes 16-bit bitmaps with 5 bits of green.
            tolerance = 4 if ext == "tga" and bitmap_depth == 16 else 0
            if ext == "webp":
                # Lossy, and of tiny pictures far from their colours: opaque pictures stay
                # opaque, without noise.
                if not alpha:
                    judge(ext, got, 8, True, mean_limit=64)
            else:
                judge(ext, got, bitmap_depth, keeps or not alpha, tolerance)
        # The screen after Draw shows the picture; an opaque one leaves the screen opaque.
        judge("Draw", reads[i, name, "draw"].result(), depth, not alpha, 0)
        # DrawTrans of an opaque picture is Draw; one with alpha mixes with the blue below where
        # the screen blends (the blend's alpha is its own, so only the colours are judged).
        got = reads[i, name, "trans"].result()
        if not alpha or depth < 24:
            judge("DrawTrans", got, depth, not alpha, 0)
            continue
        for p in range(len(orig) // 4):
            a = orig[4 * p + 3]
            for c, below in enumerate((0, 0, 255)):
                s = orig[4 * p + c]
                want = s if a >= 254 else below + ((s - below) * a >> 8)
                if abs(got[4 * p + c] - want) > 1:
                    complain(flags, "%s: DrawTrans pixel %d channel %d is %d, not %d" % (name, p, c, got[4 * p + c], want))
                    break
            else:
                continue
            break
sys.exit(1 if bad else 0)
PY
finish
