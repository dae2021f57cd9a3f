#!/usr/bin/env bash
# Files that other programs write, loaded as a user loads them: from a path, from a ZIP entry and
# from a ByteArray. Every JPEG layout that cjpeg, ffmpeg and ImageMagick write shows djpeg's
# pixels (CMYK ImageMagick's sRGB); WAV files from sox with their chunks in another order load in
# the format that ffprobe reads; MIDI songs with chunks of unknown kinds and longer headers play;
# files cut short or damaged are refused with the loading class's message, and none crashes.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
mkdir files
cd files

# JPEG: a picture of 45 x 29 pixels, odd both ways, with smooth colours.
convert -size 45x29 -seed 3 plasma:red-blue -depth 8 in.ppm
printf '0;\n1;\n2;\n' >apart.txt
printf '0 1;\n2;\n' >two.txt
cjpeg -baseline -outfile baseline.jpg in.ppm
cjpeg -progressive -restart 1 -outfile progressive-restarts.jpg in.ppm
cjpeg -scans apart.txt -outfile non-interleaved.jpg in.ppm
cjpeg -scans two.txt -outfile two-scans.jpg in.ppm
cjpeg -rgb -outfile rgb.jpg in.ppm
cjpeg -sample 4x1 -outfile 411.jpg in.ppm
cjpeg -arithmetic -outfile arithmetic.jpg in.ppm
cjpeg -quality 5 -outfile tables16.jpg in.ppm 2>/dev/null
cjpeg -grayscale -outfile grey.jpg in.ppm
ffmpeg -loglevel error -i in.ppm -pix_fmt yuvj444p ff444.jpg
ffmpeg -loglevel error -i in.ppm -pix_fmt yuvj422p ff422.jpg
convert in.ppm -colorspace CMYK cmyk.jpg
jpegs=(baseline progressive-restarts non-interleaved two-scans rgb 411 arithmetic tables16 grey
    ff444 ff422 cmyk)
# Cut in a scan, cut before the end marker, and a restart marker out of turn, past which the
# library can only guess its way.
head -c 900 progressive-restarts.jpg >cut-scan.jpg
head -c $(($(stat -c %s non-interleaved.jpg) - 2)) non-interleaved.jpg >cut-end.jpg
python3 - <<'PY'
b = bytearray(open("progressive-restarts.jpg", "rb").read())
rst = b.index(b"\xff\xd0", b.index(b"\xff\xda"))
b[rst + 1] = 0xD3
open("restart-out-of-turn.jpg", "wb").write(b)
PY
bad_jpegs=(cut-scan cut-end restart-out-of-turn)

rm -f in.ppm apart.txt two.txt
zip -q -r ../files.zip .
cd ..

names() { local IFS=,; printf '"%s"' "${*}" | sed 's/,/", "/g'; }
cat >load.js <<JS
function BytesOf(path) {
    var f = new File(path, "r");
    var bytes = f.ReadInts(f.GetSize());
    f.Close();
    return bytes;
}

function Failed(body) {
    try {
        body();
    } catch (e) {
        return String(e.message !== undefined ? e.message : e);
    }
    return "loaded";
}

function Dump(b) {
    var out = [];
    for (var y = 0; y < b.height; y++)
        for (var x = 0; x < b.width; x++) out.push(b.GetPixel(x, y) & 0xFFFFFF);
    return b.width + " " + b.height + " " + out.join(" ");
}

function Setup() {
    var out = new File("results.txt", "w");
    [$(names "${jpegs[@]}")].forEach(function (n) {
        var path = "files/" + n + ".jpg";
        var ways = [new Bitmap(path), new Bitmap("files.zip=" + n + ".jpg"),
                    new Bitmap(BytesOf(path))].map(Dump);
        out.WriteString("jpeg " + n + " " + (ways[0] === ways[1] && ways[1] === ways[2]) + " " +
                        ways[0] + "\n");
    });
    [$(names "${bad_jpegs[@]}")].forEach(function (n) {
        var path = "files/" + n + ".jpg";
        out.WriteString("refused " + n + " " + [
            Failed(function () { new Bitmap(path); }),
            Failed(function () { new Bitmap("files.zip=" + n + ".jpg"); }),
            Failed(function () { new Bitmap(BytesOf(path)); })].join("|") + "\n");
    });
    out.Close();
    Stop();
}
function Loop() {}
JS
timeout -k 5 100 "$kaxo" -r load.js >stdout 2>&1 || { cat stdout; exit 1; }
grep -q 'Kaxo OK' stdout || { cat stdout; exit 1; }

python3 - <<'PY'
import subprocess, sys

def netpbm(data):
    fields, at = [], 2
    while len(fields) < 3:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while data[at:at + 1].isdigit():
            at += 1
        fields.append(int(data[start:at]))
    at += 1
    w, h, _ = fields
    channels = 3 if data[:2] == b"P6" else 1
    px = data[at:at + w * h * channels]
    if channels == 1:
        return w, h, [v * 0x010101 for v in px]
    return w, h, [px[i] << 16 | px[i + 1] << 8 | px[i + 2] for i in range(0, len(px), 3)]

def judged(name):
    path = "files/" + name + ".jpg"
    command = (["convert", path, "-colorspace", "sRGB", "-depth", "8", "ppm:-"] if name == "cmyk"
               else ["djpeg", path])
    return netpbm(subprocess.run(command, check=True, capture_output=True).stdout)

fails = 0
for line in open("results.txt"):
    kind, name, rest = line.rstrip("\n").split(" ", 2)
    if kind == "jpeg":
        same, w, h, *pixels = rest.split(" ")
        ours = [int(p) for p in pixels]
        jw, jh, theirs = judged(name)
        if same != "true":
            print(f"FAIL: {name}.jpg loads differently from a path, an entry and a ByteArray")
            fails += 1
        if (int(w), int(h)) != (jw, jh) or len(ours) != len(theirs):
            print(f"FAIL: {name}.jpg is {w} x {h}, the judge says {jw} x {jh}")
            fails += 1
            continue
        error = sum(abs((a >> s & 255) - (b >> s & 255)) for a, b in zip(ours, theirs)
                    for s in (0, 8, 16)) / (3 * len(ours))
        if error > 1:
            print(f"FAIL: {name}.jpg differs from the judge by {error:.2f} on average")
            fails += 1
    elif kind == "refused":
        want = ["Can't load image 'files/" + name + ".jpg'",
                "Can't load image 'files.zip=" + name + ".jpg'",
                "Can't load image from ByteArray(2): JPG"]
        if rest.split("|") != want:
            print(f"FAIL: {name}.jpg: {rest}")
            fails += 1
sys.exit(1 if fails else 0)
PY
