#!/usr/bin/env bash
# Picture files that other programs write, put into a document with AddImageFile, each on a
# page of its own size, and judged by poppler: every pixel of each page, rendered at four
# pixels a point (where pdftoppm draws a picture without smoothing it), must be the file's own
# as djpeg or ImageMagick decode it, or, for the inks of a CMYK file, as poppler shows the same
# file in the document that img2pdf makes of it. Damaged files are refused with the class's
# message and leave no picture behind: qpdf and poppler find nothing to warn about.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
fail() { echo "FAIL: $*"; exit 1; }

convert -seed 3 -size 48x32 plasma: -depth 8 src.ppm
convert src.ppm \( -size 48x32 gradient:white-black \) -alpha off -compose CopyOpacity \
    -composite PNG32:alpha.png

# Each row: the file, the judge (djpeg, img2pdf or magick), the largest difference of a sample
# that the judge's own rounding explains (ImageMagick rounds 16-bit samples to 8 bits and
# composes over the white page at 16 bits; the bitmaps' PNG reader keeps the high byte and
# poppler composes at 8), and the command that writes the file.
ff() { ffmpeg -loglevel error "$@"; }
grey_png() {
    convert src.ppm -colorspace Gray -depth "$1" -define png:bit-depth="$1" \
        -define png:color-type=0 png:-
}
valid=$(
    cat <<'TABLE'
base.jpg       djpeg   0 cjpeg src.ppm
progressive.jpg djpeg  0 cjpeg -progressive src.ppm
grey.jpg       djpeg   0 cjpeg -grayscale src.ppm
s420.jpg       djpeg   0 cjpeg -sample 2x2 src.ppm
s422.jpg       djpeg   0 cjpeg -sample 2x1 src.ppm
s444.jpg       djpeg   0 cjpeg -sample 1x1 src.ppm
s411.jpg       djpeg   0 cjpeg -sample 4x1 src.ppm
restarts.jpg   djpeg   0 cjpeg -restart 1 src.ppm
prog_rst.jpg   djpeg   0 cjpeg -progressive -restart 1 src.ppm
arith.jpg      djpeg   0 cjpeg -arithmetic src.ppm
prog_arith.jpg djpeg   0 cjpeg -arithmetic -progressive src.ppm
rgb.jpg        djpeg   0 cjpeg -rgb src.ppm
q2.jpg         djpeg   0 cjpeg -quality 2 src.ppm
scans.jpg      djpeg   0 cjpeg -scans scans.txt src.ppm
ff420.jpg      djpeg   0 ff -i src.ppm -pix_fmt yuvj420p -f mjpeg -
ff422.jpg      djpeg   0 ff -i src.ppm -pix_fmt yuvj422p -f mjpeg -
ff444.jpg      djpeg   0 ff -i src.ppm -pix_fmt yuvj444p -f mjpeg -
ffgrey.jpg     djpeg   0 ff -i src.ppm -pix_fmt gray -f mjpeg -
im_prog.jpg    djpeg   0 convert src.ppm -interlace JPEG jpg:-
fill.jpg       djpeg   0 python3 edit.py fill base.jpg
exif.jpg       djpeg   0 python3 edit.py exif base.jpg
trailing.jpg   djpeg   0 python3 edit.py trailing base.jpg
ycck.jpg       img2pdf 0 convert src.ppm -colorspace CMYK jpg:-
rgba.png       magick  1 cat alpha.png
grey1.png      magick  0 grey_png 1
grey2.png      magick  0 grey_png 2
grey4.png      magick  0 grey_png 4
grey16.png     magick  1 python3 png_write.py grey16
grey_a8.png    magick  1 convert alpha.png -colorspace Gray -depth 8 -define png:color-type=4 png:-
grey_a16.png   magick  2 convert alpha.png -colorspace Gray -depth 16 -define png:color-type=4 png:-
grey_key.png   magick  0 python3 png_write.py grey_key
palette.png    magick  1 convert alpha.png PNG8:-
palette2.png   magick  0 python3 png_write.py palette2
rgb16_key.png  magick  1 python3 png_write.py rgb16_key
rgba16_il.png  magick  1 convert alpha.png -depth 16 -interlace PNG PNG64:-
bgra.bmp       magick  1 convert alpha.png BMP:-
rle8.bmp       magick  0 convert src.ppm -type Palette -colors 200 -compress RLE BMP3:-
rgb565.bmp     magick  0 ff -i src.ppm -pix_fmt rgb565le -c:v bmp -f image2pipe -
deep.ppm       magick  0 convert src.ppm -depth 16 ppm:-
TABLE
)
# Each row: the file and the command that writes it, damaged.
damaged=$(
    cat <<'TABLE'
cut_half.jpg     python3 edit.py half base.jpg
cut_end.jpg      python3 edit.py cut_end base.jpg
cut_prog.jpg     python3 edit.py half progressive.jpg
soi_only.jpg     head -c 2 base.jpg
corrupt.jpg      python3 edit.py corrupt base.jpg
twelve_bits.jpg  python3 edit.py twelve_bits base.jpg
empty.jpg        true
cut.png          python3 edit.py half rgba.png
crc.png          python3 edit.py crc rgba.png
cut.bmp          python3 edit.py half rle8.bmp
cut.ppm          python3 edit.py half src.ppm
picture.gif      convert src.ppm gif:-
TABLE
)

printf '0;\n1;\n2;\n' >scans.txt
cat >edit.py <<'PY'
# Variants of a file as they come about: fill bytes before a marker (which the format allows),
# an Exif block that turns the picture (which djpeg, as bitmaps, leaves unturned), bytes after
# the end, and damage.
import struct, sys, zlib
how, data = sys.argv[1], open(sys.argv[2], "rb").read()
sof = data.find(b"\xff\xc0")
if how == "fill":
    data = data[:sof] + b"\xff\xff\xff" + data[sof:]
elif how == "exif":
    tiff = b"II*\0" + struct.pack("<IHHHIHHI", 8, 1, 0x0112, 3, 1, 6, 0, 0)
    app1 = b"Exif\0\0" + tiff
    data = data[:2] + b"\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1 + data[2:]
elif how == "trailing":
    data += b"bytes after the end of the picture"
elif how == "half":
    data = data[:len(data) // 2]
elif how == "cut_end":
    data = data[:-2]
elif how == "corrupt":
    data = data[:-2] + b"bytes that no scan holds" + data[-2:]
elif how == "twelve_bits":
    data = data[:sof + 4] + b"\x0c" + data[sof + 5:]
elif how == "crc":
    at = data.find(b"IDAT") + 20
    data = data[:at] + bytes([data[at] ^ 0xFF]) + data[at + 1:]
sys.stdout.buffer.write(data)
PY
cat >png_write.py <<'PY'
# PNG layouts that ImageMagick does not write from our picture: 16-bit grey whose low bytes
# matter, colour keys (tRNS) on grey and 16-bit RGB, and a 2-bit palette, partly transparent.
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
def pack(values, depth):
    out, acc, bits = bytearray(), 0, 0
    for v in values:
        acc, bits = acc << depth | v, bits + depth
        if bits == 8:
            out.append(acc)
            acc = bits = 0
    return bytes(out)
w, h, how = 48, 32, sys.argv[1]
extra = b""
if how == "grey16":
    depth, kind = 16, 0
    rows = [b"".join(struct.pack(">H", (x * 1361 + y * 977 + x * y * 37) % 65536) for x in range(w))
            for y in range(h)]
elif how == "grey_key":
    depth, kind = 8, 0
    rows = [bytes(100 if (x + y) % 5 == 0 else (x * 5 + y * 3) % 256 for x in range(w))
            for y in range(h)]
    extra = chunk(b"tRNS", struct.pack(">H", 100))
elif how == "rgb16_key":
    depth, kind = 16, 2
    rows = [b"".join(struct.pack(">HHH", x * 1000, y * 2000, 0x1234) for x in range(w))
            for y in range(h)]
    extra = chunk(b"tRNS", struct.pack(">HHH", 0, 0, 0x1234))
elif how == "palette2":
    depth, kind = 2, 3
    rows = [pack([(x // 12 + y // 8) % 4 for x in range(w)], 2) for y in range(h)]
    extra = chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0]))
    extra += chunk(b"tRNS", bytes([255, 128, 0]))
header = struct.pack(">IIBBBBB", w, h, depth, kind, 0, 0, 0)
body = zlib.compress(b"".join(b"\0" + row for row in rows))
sys.stdout.buffer.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
                        chunk(b"IDAT", body) + chunk(b"IEND", b""))
PY

make_files() {
    local name command
    while read -r name command; do
        eval "$command" >"$name" </dev/null || fail "writing $name"
    done
}
make_files < <(awk '{ $2 = $3 = ""; print }' <<<"$valid")
make_files <<<"$damaged"
mkdir folder.png

cat >make.js <<'JS'
// ARGS[1]: the pictures, one page each; ARGS[2]: files that must be refused, on one more page.
function Setup() {
    var pdf = new PDFGen(48, 32);
    var valid = ARGS[1].split(" "), damaged = ARGS[2].split(" ");
    for (var i = 0; i < valid.length; i++) {
        pdf.AppendPage();
        pdf.AddImageFile(0, 0, 48, 32, valid[i]);
    }
    pdf.AppendPage();
    for (var i = 0; i < damaged.length; i++) {
        try {
            pdf.AddImageFile(0, 0, 48, 32, damaged[i]);
            Println("TAKEN " + damaged[i]);
        } catch (e) {
            Println("REFUSED " + e.message);
        }
    }
    pdf.Save("out.pdf");
    Println("TEST END");
    Stop();
}
function Loop() {}
JS
names=$(awk '{ print $1 }' <<<"$valid" | tr '\n' ' ')
refused="$(awk '{ print $1 }' <<<"$damaged" | tr '\n' ' ')folder.png missing.png"
timeout -k 5 60 "$kaxo" -r make.js "${names% }" "$refused" >stdout 2>stderr ||
    { cat stdout stderr; fail "the script failed"; }
grep -qx "TEST END" stdout || { cat stdout stderr; fail "the script failed"; }

for name in $refused; do
    grep -q "^REFUSED Could not add image '$name': ." stdout ||
        fail "$name: $(grep " $name" stdout)"
done
pages=$(($(wc -l <<<"$valid") + 1))
qpdf --check out.pdf >check.txt 2>&1 || { cat check.txt; fail "qpdf --check"; }
[ -z "$(pdfimages -f $pages -l $pages -list out.pdf | tail -n +3)" ] ||
    fail "a refused file left a picture: $(pdfimages -f $pages -l $pages -list out.pdf)"
pdftoppm -r 288 out.pdf page 2>poppler.txt
[ ! -s poppler.txt ] || { cat poppler.txt; fail "poppler warns"; }

# What each judge shows of each file, as a picture of the page's size or four times it.
page=1
while read -r name judge _; do
    case $judge in
    djpeg) djpeg -pnm "$name" >"$name.want" ;;
    magick) convert "$name" -background white -flatten -type TrueColor -depth 8 "ppm:$name.want" ;;
    img2pdf)
        img2pdf -S 48ptx32pt -o "$name.pdf" "$name"
        pdftoppm -r 288 -singlefile "$name.pdf" "$name.want"
        mv "$name.want.ppm" "$name.want"
        ;;
    esac
    ln -s "$(printf "page-%02d.ppm" "$page")" "$name.got"
    page=$((page + 1))
done <<<"$valid"

echo "$valid" >valid.txt
PYTHONPATH="$tests/lib" python3 - <<'PY' || fail "pixels"
import sys
from pnm import read_pnm as pnm

failures = []
for row in open("valid.txt").read().splitlines():
    name, judge, tolerance = row.split()[:3]
    got, want = pnm(name + ".got"), pnm(name + ".want")
    scale = got[0] // want[0]
    worst = 0
    for y in range(want[1]):
        for x in range(want[0]):
            g = 3 * ((y * scale + scale // 2) * got[0] + x * scale + scale // 2)
            w = 3 * (y * want[0] + x)
            worst = max([worst] + [abs(got[2][g + k] - want[2][w + k]) for k in range(3)])
    print(f"{name}: at most {worst} from {judge}")
    if got[0] != want[0] * scale or got[1] != want[1] * scale or worst > int(tolerance):
        failures.append(name)
print("beyond the judge's rounding: " + (" ".join(failures) or "none"))
sys.exit(1 if failures else 0)
PY
echo "1 passed, 0 failed"
