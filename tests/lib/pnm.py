"""Binary PPM and PGM pictures, as pdftoppm, djpeg and ImageMagick write them: for the tests
that compare pixels."""


def read_pnm(path):
    """The width, the height and the RGB bytes (grey repeated three times) of a P6 or P5 file."""
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    width, height = int(fields[1]), int(fields[2])
    body = data[at + 1:]
    if fields[0] == b"P5":
        body = bytes(v for v in body[:width * height] for _ in range(3))
    return width, height, body
