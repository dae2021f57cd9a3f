"""The seeds that no outside program writes: fonts, FLIC chunks, VOC blocks, MIDI events, VGM
commands, ZIP features, ini, weight and joystick files. Called by make-corpus."""
import io
import random
import os
import struct
import sys
import zipfile

out, work = sys.argv[1], sys.argv[2]


def put(harness, name, data):
    with open(os.path.join(out, harness, name), "wb") as f:
        f.write(data)


# GRX fonts: fixed and proportional, one glyph of width 0, a wide glyph, a long range.
def grx(first, last, widths=None, height=6, width=8):
    fixed = widths is None
    head = struct.pack("<IIHHHHH", 0x19590214, 0, width, height, first, last, 1 if fixed else 0)
    head = head.ljust(56, b"\0")
    n = last - first + 1
    ws = [width] * n if fixed else widths
    body = b"".join(bytes((i * 37 + k) % 256 for k in range(height * ((w + 7) // 8)))
                    for i, w in enumerate(ws))
    return head + (b"" if fixed else struct.pack("<%dH" % n, *ws)) + body


fonts = {
    "fixed.fnt": grx(32, 126),
    "proportional.fnt": grx(65, 70, [3, 9, 17, 1, 8, 12]),
    "zero-width.fnt": grx(65, 68, [5, 0, 7, 0]),
    "wide.fnt": grx(48, 49, [40, 3], height=20),
    "long-range.fnt": grx(0x100, 0x4FF, height=2, width=3),
}
for name, data in fonts.items():
    put("font_grx", name, data)
    put("font_file", name, b"\0" + data)
# BIOS fonts of 8 × 8 and 8 × 16.
put("font_file", "bios8.fnt", b"\0" + bytes(i * 7 % 256 for i in range(2048)))
put("font_file", "bios16.fnt", b"\0" + bytes(i * 5 % 256 for i in range(4096)))
put("font_file", "short.fnt", b"\0" + b"abc")

# Font pictures as the library reads them: glyphs in cells drawn in yellow, or in index 255 in
# pictures of 256 colours.
cols, rows, gw, gh = 16, 6, 6, 7
w, h = cols * (gw + 1) + 1, rows * (gh + 1) + 1
yellow = (255, 255, 0)
rgb = [[yellow] * w for _ in range(h)]
index = [[255] * w for _ in range(h)]
for r in range(rows):
    for c in range(cols):
        cx, cy = c * (gw + 1), r * (gh + 1)
        for y in range(gh):
            for x in range(gw):
                on = (x * 3 + y * 5 + r * 16 + c) % 7 < 3
                rgb[cy + 1 + y][cx + 1 + x] = (255, 255, 255) if on else (0, 0, 0)
                index[cy + 1 + y][cx + 1 + x] = 15 if on else 0
with open(os.path.join(work, "grid.ppm"), "wb") as f:
    f.write(b"P6 %d %d 255\n" % (w, h) + bytes(v for row in rgb for px in row for v in px))
stride = (w + 3) & ~3
palette = b"".join(bytes((i, i, i, 0)) for i in range(256))
pixels8 = b"".join(bytes(row) + bytes(stride - w) for row in reversed(index))
bmp8 = (b"BM" + struct.pack("<IHHI", 54 + 1024 + len(pixels8), 0, 0, 54 + 1024) +
        struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(pixels8), 2835, 2835, 256, 0) +
        palette + pixels8)
put("font_file", "grid8-bmp", b"\2" + bmp8)

# FLIC: FLC and FLI files whose frames use every chunk kind of both.
def chunk(kind, data):
    if len(data) % 2:
        data += b"\0"
    return struct.pack("<IH", 6 + len(data), kind) + data


def frame(chunks):
    body = b"".join(chunks)
    return struct.pack("<IHH8x", 16 + len(body), 0xF1FA, len(chunks)) + body


W, H = 16, 8
palette256 = struct.pack("<HBB", 1, 0, 0) + bytes((i * 7) % 256 for i in range(768))
palette64 = struct.pack("<HBB", 2, 3, 2) + bytes(i % 64 for i in range(6)) + \
    struct.pack("<BB", 10, 4) + bytes(i * 3 % 64 for i in range(12))
pixels = bytes((x + y) % 256 for y in range(H) for x in range(W))
# Byte run: per line a packet count byte (ignored), then runs (positive count: repeat) and
# literals (negative count).
brun = b"".join(b"\x03" + bytes([4, y]) + bytes([0xFC]) + bytes(range(4)) + bytes([8, y + 1])
                for y in range(H))
# FLI line compression: first line, line count, then per line packets of skip and size.
lc = struct.pack("<HH", 2, 3) + b"".join(
    bytes([2, 1, 3, 0xFE, 9]) + bytes([0xFE, 4, 5]) for _ in range(3))
# FLC word deltas: line count, then per line: optional skip and last-byte words, packets.
flc_delta = struct.pack("<H", 4)
flc_delta += struct.pack("<hh", -2, 1) + bytes([2, 2]) + b"ab" + bytes([0, 0xFE]) + b"cd"
flc_delta += struct.pack("<H", 0x8000 | 0x4142) + struct.pack("<h", 1) + bytes([0, 1]) + b"ef"
flc_delta += struct.pack("<h", 1) + bytes([4, 0xFD]) + b"gh"
flc_delta += struct.pack("<h", 2) + bytes([0, 1]) + b"ij" + bytes([1, 2]) + b"klmn"
stamp = struct.pack("<HHH", 4, 3, 15) + chunk(15, b"\x01" + bytes([12, 7]) * 3)
frames = [
    frame([chunk(4, palette256), chunk(15, brun), chunk(18, stamp)]),
    frame([chunk(7, flc_delta)]),
    frame([chunk(11, palette64), chunk(12, lc)]),
    frame([chunk(13, b"")]),
    frame([chunk(16, pixels)]),
    frame([]),
]
body = b"".join(frames)
head = struct.pack("<IHHHHHHI", 128 + len(body), 0xAF12, len(frames), W, H, 8, 3, 40)
head = head.ljust(80, b"\0") + struct.pack("<II", 128, 128 + len(frames[0])) + b"\0" * 40
put("flic", "every-chunk.flc", head[:128] + body)
fli_frames = [frame([chunk(11, palette64), chunk(15, brun)]), frame([chunk(12, lc)]),
              frame([chunk(13, b"")])]
fli_body = b"".join(fli_frames)
fli_head = struct.pack("<IHHHHHHH", 128 + len(fli_body), 0xAF11, 3, 320, 200, 8, 0, 5)
put("flic", "lines.fli", fli_head.ljust(128, b"\0") + fli_body)


# VOC: every block kind a reader meets.
def voc(blocks):
    return b"Creative Voice File\x1a" + struct.pack("<HHH", 26, 0x010A, 0x1129) + b"".join(
        bytes([kind]) + struct.pack("<I", len(data))[:3] + data for kind, data in blocks) + b"\0"


tone = bytes(128 + (40 if i % 20 < 10 else -40) for i in range(200))
put("voc", "blocks.voc", voc([(1, bytes([0xA6, 0]) + tone), (2, tone), (3, struct.pack("<HB", 99, 0xA6)),
                             (5, b"text\0"), (6, struct.pack("<H", 2)), (1, bytes([0xA6, 0]) + tone), (7, b"")]))
put("voc", "extended.voc", voc([(8, struct.pack("<HBB", 65536 - 256000000 // (2 * 11025), 0, 1)),
                               (1, bytes([0xD3, 0]) + tone)]))
put("voc", "new-16.voc", voc([(9, struct.pack("<IBBH4x", 11025, 16, 1, 4) +
                                 b"".join(struct.pack("<h", (i % 50 - 25) * 900) for i in range(100)))]))
put("voc", "new-8-stereo.voc", voc([(9, struct.pack("<IBBH4x", 8000, 8, 2, 0) + tone)]))

# WAV chunks that players skip: a fact chunk, an odd-sized chunk, data before fmt.
samples = bytes(128 + i % 30 for i in range(300))
fmt = struct.pack("<HHIIHH", 1, 1, 8000, 8000, 1, 8)
def riff(chunks):
    body = b"".join(k + struct.pack("<I", len(d)) + d + (b"\0" if len(d) % 2 else b"") for k, d in chunks)
    return b"RIFF" + struct.pack("<I", 4 + len(body)) + b"WAVE" + body
put("wav", "odd-chunk.wav", riff([(b"fmt ", fmt), (b"junk", b"abc"), (b"fact", struct.pack("<I", 300)), (b"data", samples)]))
put("wav", "data-first.wav", riff([(b"data", samples), (b"fmt ", fmt)]))
put("wav", "extensible.wav", riff([(b"fmt ", struct.pack("<HHIIHHHHIH14s", 0xFFFE, 2, 8000, 32000, 4, 16, 22, 16, 3, 1,
                                                        b"\0\0\0\0\x10\0\x80\0\0\xaa\0\x38\x9b\x71")),
                                  (b"data", bytes(400))]))


# MIDI: format 0 and 1, running status, every channel message, sysex and meta events.
def var(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def track(events):
    data = b"".join(var(d) + e for d, e in events) + b"\0\xff\x2f\0"
    return b"MTrk" + struct.pack(">I", len(data)) + data


t0 = track([(0, b"\xff\x51\x03\x07\xa1\x20"), (0, b"\xff\x58\x04\x04\x02\x18\x08"),
            (0, b"\xc0\x05"), (0, b"\x90\x3c\x64"), (96, b"\x3e\x64"), (200, b"\x80\x3c\x00"),
            (0, b"\xb0\x07\x50"), (0, b"\xe0\x00\x40"), (10, b"\xa0\x3e\x20"), (0, b"\xd0\x30"),
            (0, b"\xf0\x05\x7e\x7f\x09\x01\xf7"), (0, b"\xf7\x02\x01\x02"),
            (0, b"\xff\x01\x04text"), (300, b"\x80\x3e\x00"), (0, b"\xff\x06\x04loop")])
put("midi", "format0.mid", b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + t0)
t1 = track([(0, b"\x99\x24\x70"), (48, b"\x24\x00"), (48, b"\x26\x70"), (48, b"\x89\x26\x00")])
put("midi", "format1.mid", b"MThd" + struct.pack(">IHHH", 6, 1, 3, 480) + t0 + t1 + track([]))
# A second track that claims 1.4 GB which the file does not hold.
put("midi", "huge-track.mid", b"MThd" + struct.pack(">IHHH", 6, 1, 2, 96) + t1 + b"MTrk" +
    struct.pack(">I", 0x54726B00) + t1[8:])
put("midi", "smpte.mid", b"MThd" + struct.pack(">IHHH", 6, 0, 1, 0xE728) + t1)
# Sequences one after the other; more tracks than the library plays; running status after a
# meta event, and a track without an end.
put("midi", "format2.mid", b"MThd" + struct.pack(">IHHH", 6, 2, 2, 96) + t1 + t0)
put("midi", "many-tracks.mid", b"MThd" + struct.pack(">IHHH", 6, 1, 34, 96) + t0 + t1 * 33)
running = track([(0, b"\x90\x3c\x64"), (0, b"\xff\x01\x01a"), (96, b"\x3c\x00")])
endless = running[8:-4]
put("midi", "running-meta.mid", b"MThd" + struct.pack(">IHHH", 6, 1, 2, 96) + running + b"MTrk" +
    struct.pack(">I", len(endless)) + endless)


# VGM: version 1.51 and 1.70 songs with waits of every kind, OPL2 writes, other chips' commands
# and a data block, looping.
def vgm(version, commands, data_offset=0x40):
    head = bytearray(max(0x40, data_offset + 0x34))
    head[0:4] = b"Vgm "
    struct.pack_into("<I", head, 0x08, version)
    struct.pack_into("<I", head, 0x34, len(head) - 0x34)
    body = bytes(head) + commands + b"\x66"
    struct.pack_into("<I", head, 0x04, len(body) - 4)
    return bytes(head) + commands + b"\x66"


cmds = (b"\x5a\x20\x01" + b"\x61\x10\x00" + b"\x62" + b"\x63" + b"\x70\x7f" + b"\x5a\xb0\x31" +
        b"\x50\x12" + b"\x52\x28\x00" + b"\x67\x66\x00" + struct.pack("<I", 4) + b"abcd" +
        b"\x80\x90\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00" + b"\xe0\x00\x00\x00\x00" + b"\x4f\x00" +
        b"\xc0\x00\x00\x00" + b"\xd0\x00\x00\x00")
put("vgm", "commands-151.vgm", vgm(0x151, cmds))
put("vgm", "commands-170.vgm", vgm(0x170, cmds, 0x100))

# ZIP: stored and deflated entries, UTF-8 names, a comment, an entry with extra fields.
buf = io.BytesIO()
with zipfile.ZipFile(buf, "w") as z:
    z.comment = b"python"
    z.writestr("a.txt", "hello", compress_type=zipfile.ZIP_STORED)
    z.writestr("Ünïcode/b.bin", bytes(range(256)) * 4, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr("empty", b"")
put("zip", "python.zip", buf.getvalue())
buf = io.BytesIO()
with zipfile.ZipFile(buf, "w", allowZip64=True) as z:
    with z.open("a.txt", "w", force_zip64=True) as f:
        f.write(b"hello zip64")
put("zip", "zip64.zip", buf.getvalue())
buf = io.BytesIO()
with zipfile.ZipFile(buf, "w", zipfile.ZIP_BZIP2) as z:
    z.writestr("a.txt", "hello bzip2 " * 20)
put("zip", "bzip2.zip", buf.getvalue())

# ini files.
put("ini", "sections.ini", b"a=1\n[s]\nk = \"x\\ty\" ; c\nv = a b ;c  \n[open\nq=\"\"\n")
put("ini", "crlf.ini", b"; comment\r\n[s]\r\nk=v\r\n\r\n[t]\r\nk = \"quoted ; not a comment\"\r\n")
put("ini", "odd.ini", b"=\n[]\nk\n\"unterminated\n[s]]\nk==v\n\tv\t=\t1\t\n")

# Network weight files.
put("neural", "net.txt", b"2 1 3 1 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 1.1 1.2 1.3")
put("neural", "direct.txt", b"1 0 0 2 5.00000000000000000000e-01 -1e3 3 4")
put("neural", "two-layers.txt", b"1 2 2 1" + b"".join(b" %.20e" % (i / 7) for i in range(13)))

# Joystick calibration files as the media library saves them.
put("joystick", "analogue.cfg", b"[joystick]\njoytype = 1\njoystick_centre_x = 32\n"
    b"joystick_centre_y = 40\njoystick_x_min = 0\njoystick_x_max = 255\n"
    b"joystick_hat = 1\njoystick_throttle_min = 3\njoystick_throttle_max = 200\n")
put("joystick", "none.cfg", b"[joystick]\njoytype = 0\n# comment\n[other]\nx = y\n")

# SVG drawings with gradients, transforms, text, paths of every command, patterns and uses.
put("svg", "features.svg", b"""<svg xmlns="http://www.w3.org/2000/svg"
 xmlns:xlink="http://www.w3.org/1999/xlink" width="40" height="30" viewBox="0 0 40 30">
<defs><linearGradient id="g"><stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/>
</linearGradient><radialGradient id="r" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#fff"/>
<stop offset="1" stop-color="#000" stop-opacity="0.5"/></radialGradient>
<pattern id="p" width="4" height="4" patternUnits="userSpaceOnUse"><rect width="2" height="2"/></pattern>
<clipPath id="c"><circle cx="20" cy="15" r="12"/></clipPath><path id="u" d="M0 0h5v5z"/></defs>
<g clip-path="url(#c)" transform="rotate(10 20 15) scale(1.1)">
<rect x="1" y="1" width="38" height="28" rx="3" fill="url(#g)" stroke="url(#r)" stroke-width="2"/>
<path d="M2 2 L10 10 H15 V3 C 20 5 25 5 30 2 S 35 10 38 8 Q 30 20 20 25 T 5 28 A 5 5 0 0 1 2 20 Z m1 1 l2 2 z"
 fill="url(#p)" fill-rule="evenodd" stroke-dasharray="2 1" stroke-linejoin="round"/>
<ellipse cx="20" cy="15" rx="8" ry="4" opacity="0.5"/><polyline points="1,1 5,9 9,1"/>
<polygon points="30,20 35,28 25,28" fill="none" stroke="green"/><line x1="0" y1="30" x2="40" y2="0"/>
<use xlink:href="#u" x="30" y="2"/><text x="3" y="27" font-size="6">Ab</text></g>
<image width="4" height="4" xlink:href="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="/>
<style>rect { stroke-opacity: 0.5 }</style></svg>""")

# Ogg: seeded mutations of the test tone that the decoder fails to open (it left memory behind).
tone = open(os.path.join(os.path.dirname(out), "..", "tests", "fixtures", "ogg", "tone.ogg"), "rb").read()
r = random.Random(20261229)
for i in range(150):
    b = bytearray(tone)
    for _ in range(1 + r.randrange(4)):
        at = r.randrange(len(b))
        k = r.randrange(3)
        if k == 0:
            b[at] ^= 1 << r.randrange(8)
        elif k == 1:
            b[at] = r.choice([0, 1, 0x7F, 0x80, 0xFF])
        else:
            b[at] = r.randrange(256)
    if i in (24, 149):
        put("ogg", "damaged%d.ogg" % (1 if i == 24 else 2), bytes(b))
