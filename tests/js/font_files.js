// Font files that are no font are refused; glyphs of width 0 draw nothing; BIOS fonts and font
// pictures load and draw.
// fixture: fonts
Include("check.js");

var WHITE = 0xFFFFFFFF, RED = 0xFFFF0000;
function Lit(x1, y1, x2, y2) {
    var n = 0;
    for (var x = x1; x <= x2; x++) for (var y = y1; y <= y2; y++) if (GetPixel(x, y) & 0xFFFFFF) n++;
    return n;
}

function Setup() {
    ["fonts/empty.fnt", "fonts/three.fnt", "fonts/tagged.fnt", "fonts/nocells.bmp",
     "fonts/nocells.tga"].forEach(function (p) {
        CheckThrows(function () { new Font(p); }, "Can't load font '" + p + "'");
    });

    // A and C are 5 and 7 pixels wide, B and D have width 0, all bits set.
    var grx = new Font("fonts/zero-width.fnt");
    CheckEqual([grx.height, grx.ranges], [6, [[65, 68]]], "GRX with glyphs of width 0");
    CheckEqual([grx.StringWidth("B"), grx.StringWidth("ABCD")], [0, 12], "widths");
    ClearScreen(0);
    grx.DrawStringLeft(10, 10, "B", WHITE, RED);
    grx.DrawStringLeft(10, 20, "BDB", WHITE, -1);
    CheckEqual(Lit(0, 0, 40, 40), 0, "a glyph of width 0 draws nothing");
    grx.DrawStringLeft(10, 10, "ABC", WHITE, -1);
    CheckEqual(Lit(10, 10, 21, 15), 12 * 6, "the glyphs around it draw where they belong");
    CheckEqual(Lit(22, 10, 30, 15), 0, "and nothing beyond them");

    var bios = new Font("fonts/bios.fnt");
    CheckEqual([bios.height, bios.ranges, bios.StringWidth("ab")], [8, [[0, 255]], 16], "BIOS font");
    ClearScreen(0);
    bios.DrawStringLeft(0, 0, "a", WHITE, -1);
    CheckEqual(Lit(0, 0, 7, 7), 28, "a frame of 8 x 8");

    ["fonts/grid.bmp", "fonts/grid.tga", "fonts/grid565.bmp", "fonts/grid.pcx",
     "fonts/grid8.bmp"].forEach(function (p) {
        var picture = new Font(p);
        CheckEqual([picture.height, picture.ranges, picture.StringWidth("!")], [7, [[32, 47]], 5], p);
        ClearScreen(0);
        picture.DrawStringLeft(0, 0, "!", WHITE, -1);
        CheckEqual(Lit(0, 0, 9, 9), 2 * 5 + 2 * 5, p + ": a framed glyph");
    });
    Pass();
}
