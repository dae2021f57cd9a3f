#!/usr/bin/env bash
# Archives that other programs write, read through the Zip class and judged by python's
# zipfile: every entry's name, size and bytes as it shows them, for Info-ZIP's variants (no
# folder entries, stored, streamed from a pipe with data descriptors, behind a self-extractor's
# stub, with a comment) and python's (deflated, bzip2, zip64, UTF-8 names, no entries). Damaged
# copies are refused entry by entry: a checksum that disagrees, also on an entry of no bytes,
# and an archive cut short.
. "$(dirname "$0")/../lib/common.sh"

mkdir src
python3 - <<'PY'
import random
random.seed(23)
open("src/noise.bin", "wb").write(bytes(random.getrandbits(8) for _ in range(70000)))
open("src/lines.txt", "w").write("".join("%d\n" % i for i in range(20000)))
open("src/empty.txt", "w").close()
PY
mkdir -p src/d1/d2 && echo deep >src/d1/d2/deep.txt
files=(noise.bin lines.txt empty.txt d1/d2/deep.txt)

mkdir z
(
    cd src || exit 1
    zip -q -r ../z/default.zip "${files[@]}" d1
    zip -q -r -D ../z/no_dirs.zip "${files[@]}"
    zip -q -0 ../z/stored.zip "${files[@]}"
    zip -q - "${files[@]}" | cat >../z/pipe.zip
    printf 'a comment\n' | zip -q -z ../z/comment.zip "${files[@]}"
    head -c 3000 noise.bin >../z/sfx.zip && cat ../z/stored.zip >>../z/sfx.zip && zip -q -A ../z/sfx.zip
)
python3 - <<'PY'
import struct, zipfile
files = ["noise.bin", "lines.txt", "empty.txt", "d1/d2/deep.txt"]
def write(name, method, zip64=False):
    with zipfile.ZipFile("z/" + name, "w", method) as z:
        for f in files:
            with open("src/" + f, "rb") as i, z.open(f, "w", force_zip64=zip64) as o:
                o.write(i.read())
write("py_deflated.zip", zipfile.ZIP_DEFLATED)
write("py_bzip2.zip", zipfile.ZIP_BZIP2)
write("py_zip64.zip", zipfile.ZIP_DEFLATED, zip64=True)
with zipfile.ZipFile("z/py_utf8.zip", "w") as z:
    z.writestr("grüße/Ähre.txt", b"umlaut")
    z.writestr("日本/テキスト.txt", b"nihongo")
zipfile.ZipFile("z/py_none.zip", "w").close()

# Damaged copies of the stored archive: the central checksum of one entry changed.
data = open("z/stored.zip", "rb").read()
def central(name):
    header = b"PK\x01\x02"
    at = data.index(header)
    while data[at + 46:at + 46 + len(name)] != name.encode():
        at = data.index(header, at + 1)
    return at
for entry, tag in (("lines.txt", "bad_crc"), ("empty.txt", "bad_empty_crc")):
    at = central(entry) + 16
    crc = struct.unpack_from("<I", data, at)[0] ^ 1
    open("z/%s.zip" % tag, "wb").write(data[:at] + struct.pack("<I", crc) + data[at + 4:])
open("z/cut.zip", "wb").write(data[:len(data) // 2])
PY

cat >read.js <<'JS'
function Setup() {
    var list = Read("list.txt").split("\n");
    for (var a = 0; a < list.length; a++) {
        if (!list[a]) continue;
        try {
            var z = new Zip("z/" + list[a], "r");
        } catch (e) {
            Println("R " + list[a] + " refused");
            continue;
        }
        Println("R " + list[a] + " " + z.NumEntries());
        var entries = z.GetEntries();
        for (var i = 0; i < entries.length; i++) {
            var read = "read";
            try { z.ExtractFile(entries[i].name, "out/" + list[a] + "." + i); }
            catch (e) { read = "refused"; }
            Println("E " + list[a] + " " + i + " " + entries[i].size + " " + read + " " +
                    JSON.stringify(entries[i].name));
        }
        z.Close();
    }
    Stop();
}
function Loop() {}
JS
mkdir out
ls z >list.txt
label="reading"; run -r read.js; expect_status 0

# archive | entries that must be refused (the others read as python's zipfile reads them)
python3 - <<'PY' || fail "entries differ from python's zipfile"
import json, zipfile, sys
table = {
    "default.zip": [], "no_dirs.zip": [], "stored.zip": [], "pipe.zip": [], "comment.zip": [],
    "sfx.zip": [], "py_deflated.zip": [], "py_bzip2.zip": [], "py_zip64.zip": [],
    "py_utf8.zip": [], "py_none.zip": [],
    "bad_crc.zip": ["lines.txt"], "bad_empty_crc.zip": ["empty.txt"], "cut.zip": None,
}
seen = {}
for line in open("stdout", encoding="utf-8"):
    if not line.startswith(("R ", "E ")):
        continue
    kind, archive, rest = line.rstrip("\n").split(" ", 2)
    if kind == "R":
        seen[archive] = {"count": rest, "entries": []}
    elif kind == "E":
        index, size, read, name = rest.split(" ", 3)
        seen[archive]["entries"].append((int(index), float(size), read, json.loads(name)))
bad = []
for archive, refused in table.items():
    got = seen.get(archive)
    if refused is None:
        if not got or got["count"] != "refused":
            bad.append("%s: not refused" % archive)
        continue
    infos = zipfile.ZipFile("z/" + archive).infolist()
    if not got or got["count"] != str(len(infos)):
        bad.append("%s: %s entries, python %d" % (archive, got and got["count"], len(infos)))
        continue
    for (index, size, read, name), info in zip(got["entries"], infos):
        if name != info.filename or size != info.file_size:
            bad.append("%s: %r %d, python %r %d" % (archive, name, size, info.filename,
                                                     info.file_size))
        elif (read == "refused") != (name in refused):
            bad.append("%s: %s %s" % (archive, name, read))
        elif read == "read" and open("out/%s.%d" % (archive, index), "rb").read() != \
                zipfile.ZipFile("z/" + archive).read(info):
            bad.append("%s: %s bytes differ" % (archive, name))
for line in bad:
    print("FAIL:", line)
sys.exit(1 if bad else 0)
PY
finish
