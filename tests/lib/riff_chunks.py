"""Writes a RIFF WAVE file of the chunks of another one, in the order given, with chunks of its
own between them: riff_chunks.py FROM TO CHUNK...

A CHUNK is the name of one of FROM's chunks ("fmt", "data", "fact"...), padded to an even length
as RIFF asks, or "data:nopad" for its data chunk without the pad byte (at the end of a file),
"data:short" for it without its last byte, "LIST:odd", "LIST:even" or "JUNK" for a chunk of
text of an odd or even length that readers skip, "LIST:cut" for one cut short at the end of the
file, or "ID3v1" for the tag of 128 bytes that some programs append after the RIFF chunk.
"fact" is made when FROM has none: the number of sample frames.
"""
import struct
import sys


def chunks(path):
    b, at, out = open(path, "rb").read(), 12, {}
    while at + 8 <= len(b):
        size = struct.unpack("<I", b[at + 4:at + 8])[0]
        out[b[at:at + 4].decode("latin-1").strip()] = b[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    return out


source, target, *order = sys.argv[1:]
have = chunks(source)
made = {"LIST:odd": (b"LIST", b"INFOICMT\x05\0\0\0note\0"),
        "LIST:even": (b"LIST", b"INFOISFT\x04\0\0\0sox\0"),
        "JUNK": (b"JUNK", bytes(28))}
# The bytes of the RIFF chunk, those that its length counts but that are missing, and those after it.
body, missing, appended = b"WAVE", 0, b""
for name in order:
    if name == "ID3v1":
        appended = b"TAG" + b"title".ljust(30, b"\0") + bytes(95)
        continue
    if name == "LIST:cut":
        body += b"LIST" + struct.pack("<I", 20) + b"INFOICMT"
        missing = 12
        continue
    if name in made:
        kind, data = made[name]
    else:
        key, _, option = name.partition(":")
        kind = key.ljust(4).encode()
        if key == "fact" and key not in have:
            tag, channels, _, _, align, _ = struct.unpack("<HHIIHH", have["fmt"][:16])
            data = struct.pack("<I", len(have["data"]) // align)
        else:
            data = have[key]
        if option == "short":
            data = data[:-1]
        if option == "nopad":
            body += kind + struct.pack("<I", len(data)) + data
            continue
    body += kind + struct.pack("<I", len(data)) + data + b"\0" * (len(data) & 1)
open(target, "wb").write(b"RIFF" + struct.pack("<I", len(body) + missing) + body + appended)
