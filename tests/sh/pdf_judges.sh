#!/usr/bin/env bash
# A PDF that uses every drawing method, judged by other programs: qpdf checks its structure,
# pdftotext finds its text, zbarimg reads its barcodes, pdfimages counts its images and qpdf's
# outline lists the nested bookmarks.
set -euo pipefail
kaxo=$1 dist=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$dist/JSBOOT.ZIP" .

for kind in png jpg ppm bmp; do
    ffmpeg -loglevel error -f lavfi -i testsrc=size=64x48 -frames:v 1 "picture.$kind"
done

cat >make.js <<'JS'
function Setup() {
    var black = 0xFF000000, red = 0xFFFF0000, clear = 0x00000000, half = 0x800000FF;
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
    pdf.AddLine(50, 560, 545, 560, 2, red);
    pdf.AddRectangle(50, 480, 80, 60, 2, black);
    pdf.AddFilledRectangle(150, 480, 80, 60, 0, half);
    pdf.AddCircle(290, 510, 30, 2, black, red);
    pdf.AddCircle(370, 510, 30, 2, black, clear);
    pdf.AddEllipse(470, 510, 50, 25, 1, black, 0xFF00FF00);
    pdf.AddCubicBezier(50, 400, 200, 400, 80, 470, 170, 330, 2, black);
    pdf.AddQuadraticBezier(220, 400, 370, 400, 295, 470, 2, red);
    pdf.AddPolygon([[400, 380], [450, 460], [500, 380]], 2, black);
    pdf.AddFilledPolygon([[510, 380], [530, 460], [560, 380]], 1, red);
    pdf.AddCustomPath([["m", 50, 300, 0, 0, 0, 0], ["l", 120, 300, 0, 0, 0, 0],
                       ["c", 140, 320, 140, 350, 120, 370], ["v", 90, 380, 70, 360, 0, 0],
                       ["y", 50, 340, 50, 300, 0, 0], ["h", 0, 0, 0, 0, 0, 0]], 2, black, 0xFFFFFF00);
    pdf.AddBarcode(PDF_BARCODE_128A, 180, 300, 180, 60, "KAXO-128", black);
    pdf.AddBarcode(PDF_BARCODE_39, 380, 300, 180, 60, "KAXO39", black);
    var kinds = ["png", "jpg", "ppm", "bmp"];
    for (var k = 0; k < kinds.length; k++)
        pdf.AddImageFile(50 + 130 * k, 180, 96, 72, "picture." + kinds[k]);
    pdf.AppendPage();
    pdf.PageSetSize(PDF_LETTER_WIDTH, PDF_LETTER_HEIGHT);
    pdf.AddBookmark(PDF_TOPLEVEL_BOOKMARK, "Chapter two");
    pdf.AddText("Second page", 20, 50, 700, black);
    pdf.Save("out.pdf");
    pdf.AddText("Added after saving", 12, 50, 650, black);
    pdf.Save("out.pdf");
    Println("TEST END");
    Stop();
}
function Loop() {}
JS

timeout -k 5 60 "$kaxo" -r make.js >stdout 2>stderr || { cat stdout stderr; exit 1; }
grep -qx "TEST END" stdout || { cat stdout stderr; exit 1; }
fail() { echo "FAIL: $*"; exit 1; }

qpdf --check out.pdf >check.txt || { cat check.txt; fail "qpdf --check"; }
pdftotext -layout out.pdf text.txt
for want in "Kaxo writes PDF" "Grüße für 10 € – naïve" "Font Courier-BoldOblique" \
    "Font Times-Italic" "Second page" "Added after saving" "quick"; do
    grep -qF -- "$want" text.txt || fail "pdftotext lacks: $want"
done
[ "$(pdfinfo out.pdf | sed -n 's/^Pages: *//p')" = 2 ] || fail "two pages"
pdfinfo out.pdf | grep -q "Creator: *Kaxo V1.12" || fail "creator"
[ "$(pdfimages -list out.pdf | tail -n +3 | wc -l)" -ge 4 ] || fail "four images"

pdftoppm -r 150 -f 1 -l 1 -png out.pdf page
codes=$(zbarimg -q page-1.png || true)
grep -qx "CODE-128:KAXO-128" <<<"$codes" || fail "zbarimg: $codes"
grep -qx "CODE-39:KAXO39" <<<"$codes" || fail "zbarimg: $codes"

outlines=$(qpdf --json --json-key=outlines out.pdf)
for title in "Chapter one" "Section inside" "Chapter two"; do
    grep -qF "\"$title\"" <<<"$outlines" || fail "bookmark $title"
done
# The section sits in the first chapter's kids.
python3 - "$outlines" <<'PY' || fail "nested bookmark"
import json, sys
tops = json.loads(sys.argv[1])["outlines"]
first = [o for o in tops if o["title"] == "Chapter one"][0]
assert [k["title"] for k in first["kids"]] == ["Section inside"]
PY
echo "1 passed, 0 failed"
