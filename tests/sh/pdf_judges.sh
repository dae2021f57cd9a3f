#!/usr/bin/env bash
# A PDF that uses every drawing method, made at each screen depth and judged by other programs:
# qpdf checks its structure, pdftotext finds its text, zbarimg reads its barcodes, pdftoppm
# renders its pages, whose colours are compared at sample points (the pictures' with what
# ImageMagick reads from the same files), and qpdf's outline lists the nested bookmarks, whose
# titles may be in any script.
# pdfinfo reads the creation date under two time zones.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
fail() { echo "FAIL: $*"; exit 1; }

for kind in png jpg ppm bmp; do
    ffmpeg -loglevel error -f lavfi -i testsrc=size=64x48 -frames:v 1 "picture.$kind"
done
# Four quadrants of 16 × 16 (red, green / blue, yellow) in the kinds of PNG and BMP that
# programs write (palette, grey, 16-bit, interlaced, run-length, newer BMP headers); the ones with
# alpha have a transparent bottom right.
convert -size 32x32 xc:yellow -fill red -draw "rectangle 0,0 15,15" -fill lime \
    -draw "rectangle 16,0 31,15" -fill blue -draw "rectangle 0,16 15,31" q.png
convert q.png -alpha set -region 16x16+16+16 -alpha transparent +region PNG32:rgba8.png
convert q.png PNG24:rgb8.png
convert q.png -depth 16 PNG48:rgb16.png
convert rgba8.png -depth 16 PNG64:rgba16.png
convert q.png -colorspace Gray -depth 8 -define png:color-type=0 grey8.png
convert q.png -colorspace Gray -depth 16 -define png:color-type=0 grey16.png
convert q.png PNG8:palette.png
convert rgba8.png -colorspace Gray -define png:color-type=4 grey_alpha.png
convert q.png -interlace PNG PNG24:interlaced.png
convert q.png -colorspace Gray -threshold 40% -type Bilevel BMP3:bmp1.bmp
convert q.png -type Palette -colors 4 BMP3:bmp4.bmp
convert q.png -type Palette -compress RLE BMP3:rle8.bmp
convert q.png -type TrueColor BMP3:bmp24.bmp
convert q.png -type TrueColor BMP:bmp_v5.bmp
ffmpeg -loglevel error -i q.png -pix_fmt pal8 bmp8.bmp
ffmpeg -loglevel error -i q.png -pix_fmt rgb565le bmp16.bmp
ffmpeg -loglevel error -i q.png -pix_fmt bgra bmp32.bmp
# No program at hand writes run-length coded 4-bit BMPs: this one is written by hand.
python3 - <<'PY'
import struct
palette = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]
rows = []
for y in range(32):  # bottom row first
    left, right = (2, 3) if y < 16 else (0, 1)
    rows.append(bytes([16, left * 17, 16, right * 17, 0, 0]))
data = b"".join(rows) + bytes([0, 1])
colours = b"".join(bytes([b, g, r, 0]) for r, g, b in palette)
offset = 14 + 40 + len(colours)
info = struct.pack("<IiiHHIIiiII", 40, 32, 32, 1, 4, 2, len(data), 2835, 2835, 4, 0)
header = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
open("rle4.bmp", "wb").write(header + info + colours + data)
PY
pictures="rgb8.png rgba8.png rgb16.png rgba16.png grey8.png grey16.png grey_alpha.png palette.png
    interlaced.png bmp1.bmp bmp4.bmp rle4.bmp bmp8.bmp rle8.bmp bmp16.bmp bmp24.bmp bmp32.bmp
    bmp_v5.bmp"
# What the pictures look like over a white page, by ImageMagick.
for p in $pictures; do convert "$p" -background white -flatten -type TrueColor -depth 8 "ppm:$p.ppm"; done

cat >make.js <<'JS'
// Each SAMPLE line names a point of a page in points and the colour it must have there.
function Sample(page, x, y, colour, tolerance) {
    Println("SAMPLE " + page + " " + x + " " + y + " " + (colour & 0xFFFFFF).toString(16) + " " + tolerance);
}
function Setup() {
    var black = EGA.BLACK, red = Color(255, 0, 0), green = Color(0, 255, 0), blue = Color(0, 0, 255);
    var pdf = new PDFGen(PDF_A4_WIDTH, PDF_A4_HEIGHT);
    pdf.AppendPage();
    var top = pdf.AddBookmark(PDF_TOPLEVEL_BOOKMARK, "Chapter one");
    pdf.AddBookmark(top, "Section inside");
    pdf.SetFont(PDF_HELVETICA_BOLD);
    pdf.AddText("Kaxo writes PDF", 24, 50, 780, black);
    pdf.SetFont(PDF_TIMES);
    pdf.AddText("Grüße für 10 € – naïve", 14, 50, 750, black);
    var fonts = [PDF_COURIER, PDF_COURIER_BOLD, PDF_COURIER_BOLD_OBLIQUE, PDF_COURIER_OBLIQUE,
                 PDF_HELVETICA, PDF_HELVETICA_BOLD, PDF_HELVETICA_BOLD_OBLIQUE,
                 PDF_HELVETICA_OBLIQUE, PDF_TIMES, PDF_TIMES_BOLD, PDF_TIMES_BOLD_OBLIQUE,
                 PDF_TIMES_OBLIQUE];
    for (var i = 0; i < fonts.length; i++) {
        pdf.SetFont(fonts[i]);
        pdf.AddText("Font " + fonts[i], 9, 50 + 250 * (i % 2), 725 - 11 * Math.floor(i / 2), black);
    }
    pdf.SetFont(PDF_SYMBOL);
    pdf.AddText("abg", 12, 400, 780, black);
    pdf.SetFont(PDF_ZAPF_DINGBATS);
    pdf.AddText("345", 12, 450, 780, black);
    pdf.SetFont(PDF_HELVETICA);
    var words = "The quick brown fox jumps over the lazy dog and keeps running far away.";
    var aligns = [PDF_ALIGN_LEFT, PDF_ALIGN_RIGHT, PDF_ALIGN_CENTER, PDF_ALIGN_JUSTIFY,
                  PDF_ALIGN_JUSTIFY_ALL];
    for (var a = 0; a < aligns.length; a++)
        pdf.AddTextWrap(words, 10, 50 + 100 * a, 640, black, 90, aligns[a]);

    pdf.AddLine(50, 560, 545, 560, 8, red);
    Sample(1, 300, 560, red, 8);
    pdf.AddRectangle(50, 480, 80, 60, 8, green);
    Sample(1, 50, 510, green, 8);
    Sample(1, 90, 510, EGA.WHITE, 8);
    pdf.AddFilledRectangle(150, 480, 80, 60, 0, 0x800000FF);
    Sample(1, 190, 510, 0x8080FF, 8);
    pdf.AddCircle(290, 510, 30, 4, black, Color(255, 128, 0));
    Sample(1, 290, 510, 0xFF8000, 8);
    Sample(1, 260, 510, black, 8);
    pdf.AddCircle(370, 510, 30, 4, black, NO_COLOR);
    Sample(1, 370, 510, EGA.WHITE, 8);
    Sample(1, 400, 510, black, 8);
    pdf.AddEllipse(470, 510, 50, 25, 1, black, EGA.MAGENTA);
    Sample(1, 470, 510, EGA.MAGENTA, 8);
    pdf.AddCubicBezier(50, 400, 200, 400, 80, 470, 170, 330, 8, blue);
    Sample(1, 125, 400, blue, 8);
    pdf.AddQuadraticBezier(220, 400, 370, 400, 295, 470, 8, red);
    Sample(1, 295, 435, red, 8);
    pdf.AddPolygon([[400, 380], [450, 460], [500, 380]], 6, green);
    Sample(1, 450, 380, green, 8);
    Sample(1, 450, 405, EGA.WHITE, 8);
    pdf.AddFilledPolygon([[510, 380], [530, 460], [560, 380]], 1, EGA.CYAN);
    Sample(1, 533, 400, EGA.CYAN, 8);
    pdf.AddCustomPath([["m", 50, 300, 0, 0, 0, 0], ["l", 120, 300, 0, 0, 0, 0],
                       ["c", 140, 320, 140, 350, 120, 370], ["v", 90, 380, 70, 360, 0, 0],
                       ["y", 50, 340, 50, 300, 0, 0], ["h", 0, 0, 0, 0, 0, 0]], 2, black, EGA.YELLOW);
    Sample(1, 90, 330, EGA.YELLOW, 8);
    pdf.AddBarcode(PDF_BARCODE_128A, 180, 300, 180, 60, "KAXO-128", black);
    pdf.AddBarcode(PDF_BARCODE_39, 380, 300, 180, 60, "KAXO39", EGA.BLUE);
    var kinds = ["png", "jpg", "ppm", "bmp"];
    for (var k = 0; k < kinds.length; k++)
        pdf.AddImageFile(50 + 130 * k, 180, 96, 72, "picture." + kinds[k]);

    // Bitmaps are 32 bits deep at every depth; a copy of the screen has the screen's depth.
    pdf.AddRgb(50, 60, 40, 40, new Bitmap(8, 8, Color(255, 0, 255)));
    Sample(1, 70, 80, 0xFF00FF, 8);
    pdf.AddRgb(110, 60, 40, 40, new Bitmap([red, red, blue, blue], 2, 2));
    Sample(1, 130, 90, red, 8);
    Sample(1, 130, 70, blue, 8);
    ClearScreen(0);
    var screenRed = ARGS[1] == 8 ? 4 : ARGS[1] == 16 ? 0xF800 : red;
    FilledBox(0, 0, 7, 7, screenRed);
    var shown = GetPixel(3, 3);
    pdf.AddRgb(170, 60, 40, 40, new Bitmap(0, 0, 8, 8));
    Sample(1, 190, 80, GetRed(shown) << 16 | GetGreen(shown) << 8 | GetBlue(shown), 8);

    pdf.AppendPage();
    pdf.PageSetSize(PDF_LETTER_WIDTH, PDF_LETTER_HEIGHT);
    pdf.AddBookmark(PDF_TOPLEVEL_BOOKMARK, "Chapter two – Глава 2 (漢字) 😀");
    pdf.AddText("Second page", 20, 50, 700, black);
    pdf.SetFont(PDF_HELVETICA_BOLD);
    pdf.AddText("RED WORDS", 40, 50, 600, red);
    pdf.AddTextWrap("Blue words wrapped into lines of a box", 30, 50, 540, blue, 300, PDF_ALIGN_LEFT);

    // Every kind of picture file, 64 × 64 points each, seven in a row.
    var pictures = ARGS[2].split(" ");
    pdf.AppendPage();
    for (var p = 0; p < pictures.length; p++)
        pdf.AddImageFile(20 + 80 * (p % 7), 700 - 100 * Math.floor(p / 7), 64, 64, pictures[p]);

    pdf.Save("out.pdf");
    pdf.SetFont(PDF_TIMES);
    pdf.AddText("Added after saving", 12, 50, 100, black);
    pdf.Save("out.pdf");
    Println("TEST END");
    Stop();
}
function Loop() {}
JS

# Checks the sample points of make.js, the text colours and the pictures on the rendered pages.
cat >judge.py <<'PY'
import sys
from pnm import read_pnm as ppm

def pixel(image, x, y):
    width, height, rgb = image
    at = 3 * (y * width + x)
    return tuple(rgb[at:at + 3])

def near(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))

pages = {n: ppm(f"page-{n}.ppm") for n in (1, 2, 3)}
page_height = {1: 841.8897705, 2: 792, 3: 841.8897705}
def at_point(page, x, y):
    return pixel(pages[page], int(round(x)), int(round(page_height[page] - y)))

failures = []
for line in open("stdout"):
    if not line.startswith("SAMPLE "):
        continue
    page, x, y, colour, tolerance = line.split()[1:]
    want = tuple(int(colour.zfill(6)[i:i + 2], 16) for i in (0, 2, 4))
    got = at_point(int(page), float(x), float(y))
    if not near(got, want, int(tolerance)):
        failures.append(f"page {page} at {x},{y}: {got}, want {want}")

def count(page, x0, y0, x1, y1, want):
    return sum(near(at_point(page, x, y), want, 60) for x in range(x0, x1) for y in range(y0, y1))
for name, box, want in (("red text", (50, 600, 300, 630), (255, 0, 0)),
                        ("blue wrapped text", (50, 480, 350, 570), (0, 0, 255))):
    if count(2, *box, want) < 200:
        failures.append(f"{name} is missing")

pictures = sys.argv[1].split()
for i, name in enumerate(pictures):
    expected = ppm(f"{name}.ppm")
    left, bottom = 20 + 80 * (i % 7), 700 - 100 * (i // 7)
    for qx, qy in ((8, 8), (24, 8), (8, 24), (24, 24)):
        want = pixel(expected, qx, qy)
        got = at_point(3, left + 2 * qx, bottom + 64 - 2 * qy)
        if not near(got, want, 8):
            failures.append(f"{name} at {qx},{qy}: {got}, want {want}")
print("\n".join(failures) or "every sample point has its colour")
sys.exit(1 if failures else 0)
PY

for depth in 8 16 24 32; do
    echo "depth $depth"
    rm -f out.pdf page-*
    timeout -k 5 60 "$kaxo" -b "$depth" -r make.js "$depth" "$(echo $pictures)" >stdout 2>stderr ||
        { cat stdout stderr; fail "depth $depth: the script failed"; }
    grep -qx "TEST END" stdout || { cat stdout stderr; fail "depth $depth: the script failed"; }

    qpdf --check out.pdf >check.txt || { cat check.txt; fail "depth $depth: qpdf --check"; }
    pdftotext -layout out.pdf text.txt
    for want in "Kaxo writes PDF" "Grüße für 10 € – naïve" "Font Courier-BoldOblique" \
        "Font Times-Italic" "Second page" "Added after saving" "quick" "RED WORDS"; do
        grep -qF -- "$want" text.txt || fail "depth $depth: pdftotext lacks: $want"
    done
    [ "$(pdfinfo out.pdf | sed -n 's/^Pages: *//p')" = 3 ] || fail "depth $depth: three pages"
    pdfinfo out.pdf | grep -q "Creator: *Kaxo V1.12" || fail "depth $depth: creator"
    [ "$(pdfimages -list out.pdf | tail -n +3 | wc -l)" -ge 25 ] || fail "depth $depth: images"

    pdftoppm -r 150 -f 1 -l 1 -png out.pdf barcodes
    codes=$(zbarimg -q barcodes-1.png || true)
    grep -qx "CODE-128:KAXO-128" <<<"$codes" || fail "depth $depth: zbarimg: $codes"
    grep -qx "CODE-39:KAXO39" <<<"$codes" || fail "depth $depth: zbarimg: $codes"
    pdftoppm -r 72 out.pdf page
    PYTHONPATH="$tests/lib" python3 judge.py "$pictures" || fail "depth $depth: colours"
done

outlines=$(qpdf --json --json-key=outlines out.pdf)
for title in "Chapter one" "Section inside" "Chapter two – Глава 2 (漢字) 😀"; do
    grep -qF "\"$title\"" <<<"$outlines" || fail "bookmark $title"
done
# The section sits in the first chapter's kids.
python3 - "$outlines" <<'PY' || fail "nested bookmark"
import json, sys
tops = json.loads(sys.argv[1])["outlines"]
first = [o for o in tops if o["title"] == "Chapter one"][0]
assert [k["title"] for k in first["kids"]] == ["Section inside"]
PY

# The creation date is the local time with its offset from UTC: read back in UTC it is now.
cat >date.js <<'JS'
function Setup() { var pdf = new PDFGen(100, 100); pdf.AppendPage(); pdf.Save("dated.pdf"); Stop(); }
function Loop() {}
JS
for zone in America/New_York Asia/Kolkata; do
    TZ=$zone timeout -k 5 60 "$kaxo" -r date.js >stdout 2>stderr || { cat stdout stderr; fail "$zone"; }
    made=$(TZ=UTC pdfinfo -isodates dated.pdf | sed -n 's/^CreationDate: *//p')
    python3 - "$zone" "$made" <<'PY' || fail "creation date under $zone: $made"
import datetime, sys
made = datetime.datetime.fromisoformat(sys.argv[2].replace("Z", "+00:00"))
now = datetime.datetime.now(datetime.timezone.utc)
print(sys.argv[1], sys.argv[2], "is", made.astimezone(datetime.timezone.utc))
assert abs((now - made).total_seconds()) < 120
PY
done
echo "1 passed, 0 failed"
