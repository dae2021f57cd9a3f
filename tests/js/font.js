// Fonts: the built-in one, font files, GRX fonts in ZIP entries, drawing and measuring text.
// fixture: media
Include("check.js");

var WHITE = 0xFFFFFFFF;
function Lit(x1, y1, x2, y2) {
    var n = 0;
    for (var x = x1; x <= x2; x++) for (var y = y1; y <= y2; y++) if (GetPixel(x, y) & 0xFFFFFF) n++;
    return n;
}

function Setup() {
    var builtin = new Font();
    CheckEqual([builtin.filename, builtin.height], ["<<INTERNAL>>", 8], "built-in");
    CheckEqual(builtin.ranges[0], [32, 127], "built-in ranges");
    CheckEqual(builtin.StringWidth("abc"), 24);
    CheckEqual(builtin.StringHeight(""), 8, "height of an empty text");

    var file = new Font("media/box.fnt");
    CheckEqual([file.height, file.ranges], [16, [[32, 126]]], "GRX file");
    var entry = new Font("media/media.zip=box.fnt");
    CheckEqual([entry.filename, entry.height, entry.ranges], ["media/media.zip=box.fnt", 16, [[32, 126]]], "GRX entry");
    CheckEqual(entry.StringWidth("ab"), 16);
    var narrow = new Font("media/media.zip=narrow.fnt");
    CheckEqual(narrow.StringWidth("ABC"), 4 + 9 + 12, "proportional widths");
    CheckEqual(narrow.StringHeight("anything"), 5);
    var d = Object.getOwnPropertyDescriptor(entry, "ranges");
    Check(!d.writable && !d.configurable, "read-only properties");

    // Drawing: left edge, right edge and centre at x.
    ClearScreen(0);
    entry.DrawStringLeft(100, 10, "A", WHITE, -1);
    Check(Lit(100, 10, 107, 25) > 0 && Lit(90, 10, 99, 25) == 0, "left edge at x");
    entry.DrawStringRight(100, 40, "A", WHITE, -1);
    Check(Lit(92, 40, 99, 55) > 0 && Lit(100, 40, 110, 55) == 0, "right edge at x");
    entry.DrawStringCenter(100, 70, "AB", WHITE, -1);
    Check(Lit(92, 70, 107, 85) > 0 && Lit(108, 70, 120, 85) == 0, "centred on x");
    entry.DrawStringLeft(0, 100, " ", WHITE, 0xFFFF0000);
    CheckEqual(GetPixel(3, 103), 0xFFFF0000, "background drawn");

    // The replacement of characters that a font lacks.
    ClearScreen(0);
    narrow.DrawStringLeft(0, 0, "Z", WHITE, -1);
    CheckEqual(Lit(0, 0, 20, 10), 0, "narrow has no ^ either");
    SetMissingCharacter("");
    SetMissingCharacter("A");
    narrow.DrawStringLeft(0, 0, "Z", WHITE, -1);
    Check(Lit(0, 0, 20, 10) > 0, "the missing character is now A");
    SetMissingCharacter("^");

    ["media/nope.fnt", "media/cut.fnt", "media/flat.fnt", "media/empty.bmp", "media/short.bmp",
     "media/media.zip=cut.fnt", "media/media.zip=nope.fnt", "media/media.zip=known.png"].forEach(function (p) {
        CheckThrows(function () { new Font(p); }, "Can't load font '" + p + "'");
    });
    Pass();
}
