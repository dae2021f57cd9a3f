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

# WAV: sox's tone with its format chunk after the sound and an odd-sized chunk before them,
# and the sound without a format chunk.
sox -n -r 11025 -b 16 -c 2 tone.wav synth 0.1 sine 440
sox -n -r 8000 -b 8 -c 1 tone8.wav synth 0.05 sine 300
python3 - <<'PY'
import struct

def chunks(path):
    b, at, out = open(path, "rb").read(), 12, {}
    while at + 8 <= len(b):
        size = struct.unpack("<I", b[at + 4:at + 8])[0]
        out[b[at:at + 4]] = b[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    return out

def riff(kind, parts):
    body = kind + b"".join(k + struct.pack("<I", len(v)) + v + b"\0" * (len(v) & 1) for k, v in parts)
    return b"RIFF" + struct.pack("<I", len(body)) + body

for name in ("tone", "tone8"):
    c = chunks(name + ".wav")
    note = (b"LIST", b"INFOICMTodd")
    open(name + "-format-last.wav", "wb").write(riff(b"WAVE", [note, (b"data", c[b"data"]), (b"fmt ", c[b"fmt "])]))
open("no-format.wav", "wb").write(riff(b"WAVE", [(b"data", chunks("tone.wav")[b"data"])]))
# The same format in an extensible chunk: plain samples, front left and right.
c = chunks("tone.wav")
tag, channels, rate, rate_bytes, align, bits = struct.unpack("<HHIIHH", c[b"fmt "][:16])
guid = bytes([1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71])
wide = struct.pack("<HHIIHHHHI", 0xFFFE, channels, rate, rate_bytes, align, bits, 22, bits, 3) + guid
open("tone-extensible.wav", "wb").write(riff(b"WAVE", [(b"fmt ", wide), (b"data", c[b"data"])]))

# MIDI: one track of three notes; the same song with a chunk of an unknown kind before its
# track, with a header of 8 bytes, and with one of 4, which is refused.
def vlq(n):
    out = [n & 0x7F]
    while n > 0x7F:
        n >>= 7
        out.insert(0, n & 0x7F | 0x80)
    return bytes(out)
events = b""
for note in (60, 64, 67):
    events += vlq(0) + bytes([0x90, note, 100]) + vlq(96) + bytes([0x80, note, 0])
events += vlq(0) + b"\xff\x2f\x00"
track = b"MTrk" + struct.pack(">I", len(events)) + events
def song(header_length, extra=b""):
    fields = struct.pack(">HHH", 0, 1, 96).ljust(header_length, b"\0")[:header_length]
    return b"MThd" + struct.pack(">I", header_length) + fields + extra + track
open("plain.mid", "wb").write(song(6))
open("unknown-chunk.mid", "wb").write(song(6, b"XFIH" + struct.pack(">I", 5) + b"hello"))
open("long-header.mid", "wb").write(song(8))
open("short-header.mid", "wb").write(song(4))

# FLI: three frames of 8 x 4, the first a palette and byte runs, the others line deltas,
# and the ring frame; then the same without its last frame, cut in that frame's header, and
# with a header that counts five frames.
def chunk(kind, data):
    return struct.pack("<IH", 6 + len(data), kind) + data
def frame(chunks):
    return struct.pack("<IHH8x", 16 + sum(map(len, chunks)), 0xF1FA, len(chunks)) + b"".join(chunks)
palette = struct.pack("<HBB", 1, 0, 0) + bytes((i * 5) % 64 for i in range(768))
runs = b"".join(b"\0" + bytes([8, y * 10]) for y in range(4))
frames = [frame([chunk(11, palette), chunk(15, runs)])]
for f in (1, 2):
    # Line f: one packet of two pixels at x 3.
    frames.append(frame([chunk(12, struct.pack("<HH", f, 1) + bytes([1, 3, 2, 200 + f, 201 + f]))]))
ring = frame([chunk(12, struct.pack("<HH", 1, 2) + bytes([1, 3, 2, 10, 10, 1, 3, 2, 20, 20]))])
def fli(count, body):
    return struct.pack("<IHHHHHHI", 128 + len(body), 0xAF11, count, 8, 4, 8, 0, 5).ljust(128, b"\0") + body
whole = b"".join(frames)
open("whole.fli", "wb").write(fli(3, whole + ring))
open("no-ring.fli", "wb").write(fli(3, whole))
open("cut-at-frame.fli", "wb").write(fli(3, b"".join(frames[:2])))
open("cut-in-header.fli", "wb").write(fli(3, b"".join(frames[:2]) + frames[2][:7]))
open("counts-five.fli", "wb").write(fli(5, whole + ring))

# PCX: 8 x 2 pixels of 256 colours, each line one run, the last of them 4 bytes longer than
# the picture.
header = struct.pack("<BBBBHHHHHH", 10, 5, 1, 8, 0, 0, 7, 1, 72, 72) + bytes(48) + bytes([0, 1]) + struct.pack("<HH", 8, 1)
data = bytes([0xC8, 17, 0xCC, 34])
open("run-past.pcx", "wb").write(header.ljust(128, b"\0") + data + b"\x0c" + bytes(range(256)) * 3)
PY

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
    ["tone-format-last", "tone8-format-last", "tone", "tone-extensible", "no-format"].forEach(function (n) {
        [n + ".wav", "files.zip=" + n + ".wav"].forEach(function (where) {
            var path = where.indexOf("=") < 0 ? "files/" + where : where, s;
            var failed = Failed(function () { s = new Sample(path); });
            if (failed !== "loaded") {
                out.WriteString("sample " + n + " " + failed + "\n");
                return;
            }
            var values = [];
            for (var i = 0; i < s.length; i += 97) values.push(s.Get(i).join(","));
            out.WriteString("sample " + n + " " + [s.frequency, s.stereo ? 2 : 1, s.bits,
                            s.length].join(",") + " " + values.join(" ") + "\n");
        });
    });
    ["plain", "unknown-chunk", "long-header", "short-header"].forEach(function (n) {
        ["files/" + n + ".mid", "files.zip=" + n + ".mid"].forEach(function (path) {
            var m;
            var failed = Failed(function () { m = new Midi(path); });
            out.WriteString("midi " + n + " " + (failed === "loaded" ? m.length : failed) + "\n");
        });
    });
    ["whole", "no-ring", "cut-at-frame", "cut-in-header", "counts-five"].forEach(function (n) {
        var path = "files/" + n + ".fli";
        out.WriteString("flic " + n + " " + Failed(function () { FlicOpen(path); }) + "\n");
    });
    out.WriteString("refused run-past " + [
        Failed(function () { new Bitmap("files/run-past.pcx"); }),
        Failed(function () { new Bitmap("files.zip=run-past.pcx"); }),
        Failed(function () { new Bitmap(BytesOf("files/run-past.pcx")); })].join("|") + "\n");
    // MidiOut returns with bytes that are no whole message.
    [[1], [1, 2, 3], new Array(9), [0x90, 60], [0xF0, 0x7E], [0x90, 60, 100, 62]].forEach(
        function (bytes) { MidiOut(bytes); });
    out.WriteString("midiout returned\n");
    out.Close();
    FlicOpen("files/whole.fli");
    SetFramerate(200);
}

var shown = [], calls = 0;
function Loop() {
    var r = FlicPlay(0, 0, false);
    if (r !== undefined) shown.push(r);
    if (r === -1 || ++calls > 2000) {
        var out = new File("results.txt", "a");
        out.WriteString("flicplay " + shown.join(",") + "\n");
        out.Close();
        Stop();
    }
}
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
lengths, seen = {}, set()
for line in open("results.txt"):
    kind, name, rest = (line.rstrip("\n").split(" ", 2) + ["", ""])[:3]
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
        file = name + (".pcx" if name == "run-past" else ".jpg")
        want = ["Can't load image 'files/" + file + "'", "Can't load image 'files.zip=" + file + "'",
                "Can't load image from ByteArray(2): " + file[-3:].upper()]
        if rest.split("|") != want:
            print(f"FAIL: {name}: {rest}")
            fails += 1
    elif kind == "sample":
        name_of = {"tone-format-last": "tone", "tone8-format-last": "tone8", "tone-extensible": "tone"}
        if name == "no-format":
            if rest not in ("Can't load sample 'files/no-format.wav'",
                            "Can't load sample 'files.zip=no-format.wav'"):
                print(f"FAIL: no-format.wav: {rest}")
                fails += 1
            continue
        # What ffprobe reads of the same file, and the samples that sox wrote, stored unsigned.
        probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                                "stream=sample_rate,channels,bits_per_sample,duration_ts",
                                "-of", "csv=p=0", "files/" + name + ".wav"],
                               check=True, capture_output=True, text=True).stdout.strip()
        shape, *values = rest.split(" ")
        if shape != probe:
            print(f"FAIL: {name}.wav loads as {shape}, ffprobe reads {probe}")
            fails += 1
            continue
        rate, channels, bits, length = map(int, shape.split(","))
        raw = subprocess.run(["sox", "files/" + name_of.get(name, name) + ".wav", "-t", "raw", "-"],
                             check=True, capture_output=True).stdout
        width = bits // 8
        def stored(i, c):
            at = (i * channels + c) * width
            return raw[at] if width == 1 else int.from_bytes(raw[at:at + 2], "little") ^ 0x8000
        want = [f"{stored(i, 0)},{stored(i, channels - 1)}" for i in range(0, length, 97)]
        if values != want:
            print(f"FAIL: {name}.wav holds other samples than sox wrote")
            fails += 1
    elif kind == "midi":
        lengths.setdefault(name, []).append(rest)
    elif kind == "flic":
        want = "Could not open FLC/FLI files/" + name + ".fli"
        if (rest == "loaded") != (name in ("whole", "no-ring")) or rest not in ("loaded", want):
            print(f"FAIL: {name}.fli: {rest}")
            fails += 1
    elif kind == "flicplay":
        if name != "2,3,-1":
            print(f"FAIL: FlicPlay of a whole three-frame file gave {name}")
            fails += 1
    seen.add(kind)
plain = lengths.get("plain", [])
for name in ("unknown-chunk", "long-header"):
    if lengths.get(name) != plain or len(plain) != 2 or plain[0].startswith("Can't"):
        print(f"FAIL: {name}.mid: {lengths.get(name)}, the plain song {plain}")
        fails += 1
if lengths.get("short-header") != ["Can't load midi 'files/short-header.mid'",
                                   "Can't load midi 'files.zip=short-header.mid'"]:
    print(f"FAIL: short-header.mid: {lengths.get('short-header')}")
    fails += 1
for kind in ("jpeg", "refused", "sample", "midi", "flic", "flicplay", "midiout"):
    if kind not in seen:
        print(f"FAIL: no results of {kind}")
        fails += 1
sys.exit(1 if fails else 0)
PY
