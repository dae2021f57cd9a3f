// The drawing functions: shapes, clipping, the 16-bit wrapping, arcs, polygons, pixel arrays,
// blend modes and the screen savers.
// fixture: media
Include("check.js");

var RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, WHITE = 0xFFFFFFFF;
function At(x, y) { return GetPixel(x, y) & 0xFFFFFF; }

function Setup() {
    CheckEqual(GetScreenMode(), 32);
    CheckEqual([SizeX(), SizeY()], [640, 480]);
    ClearScreen(0);
    CheckEqual(GetPixel(0, 0), 0xFE000000, "GetPixel ORs alpha 254");
    CheckEqual(GetPixel(-1, 0), 0xFFFFFFFF, "outside the screen");

    Plot(5, 5, RED);
    CheckEqual(At(5, 5), 0xFF0000);
    Line(0, 10, 9, 10, GREEN);
    CheckEqual([At(0, 10), At(9, 10), At(10, 10)], [0xFF00, 0xFF00, 0], "line ends are inclusive");
    Box(20, 20, 30, 30, BLUE);
    CheckEqual([At(20, 25), At(25, 25)], [0xFF, 0], "outline only");
    FilledBox(40, 40, 35, 35, WHITE);
    CheckEqual([At(35, 35), At(40, 40)], [0xFFFFFF, 0xFFFFFF], "corners in any order");
    Circle(100, 100, 10, RED);
    CheckEqual([At(110, 100), At(100, 100)], [0xFF0000, 0], "circle outline");
    FilledCircle(100, 100, 5, GREEN);
    CheckEqual(At(100, 100), 0xFF00);
    Ellipse(200, 100, 20, 5, BLUE);
    CheckEqual([At(220, 100), At(200, 105)], [0xFF, 0xFF], "ellipse");
    FilledEllipse(200, 200, 20, 5, BLUE);
    CheckEqual([At(219, 200), At(200, 206)], [0xFF, 0], "filled ellipse");

    // Thick shapes stamp filled circles of radius (t & 1) + t / 2.
    ClearScreen(0);
    CustomLine(50, 50, 150, 50, 3, RED);
    CheckEqual([At(100, 52), At(100, 53)], [0xFF0000, 0], "thickness 3 is radius 2");
    CustomCircle(300, 300, 50, 4, GREEN);
    CheckEqual([At(352, 300), At(353, 300), At(300, 300)], [0xFF00, 0, 0], "thick circle");
    CustomEllipse(300, 100, 40, 20, 1, BLUE);
    CheckEqual([At(341, 100), At(342, 100)], [0xFF, 0], "thick ellipse");

    // Arcs: 256 is a full circle, 64 a quarter.
    ClearScreen(0);
    var arc = CircleArc(100, 100, 50, 0, 64, WHITE);
    CheckEqual([arc.centerX, arc.centerY], [100, 100], "centre");
    CheckEqual([arc.startX, arc.startY, arc.endX, arc.endY], [150, 100, 100, 50], "first and last points");
    CheckEqual([At(150, 100), At(100, 150)], [0xFFFFFF, 0], "a quarter, not more");
    var thick = CustomCircleArc(300, 300, 40, 64, 128, 4, RED);
    CheckEqual([thick.startX, thick.startY, thick.endX, thick.endY], [300, 260, 260, 300]);
    CheckEqual(At(258, 300), 0xFF0000, "stamped");
    CheckEqual(CircleArc(0, 0, 10, 1e9, -1e9, RED).centerX, 0, "angles beyond the range");

    // Polygons.
    ClearScreen(0);
    FilledPolygon([[10, 10], [30, 10], [20, 30, 99]], GREEN);
    CheckEqual([At(20, 15), At(11, 29)], [0xFF00, 0], "triangle");
    CheckThrows(function () { FilledPolygon(5, RED); }, "Array expected");
    CheckThrows(function () { FilledPolygon([[0, 0], [10, 0], [5]], RED); }, "Points must have two values");
    FilledPolygon([], RED);
    FilledPolygon([[1, 1]], RED);

    // Flood fill stops at the outline.
    ClearScreen(0);
    Box(0, 0, 20, 20, RED);
    FloodFill(10, 10, BLUE);
    CheckEqual([At(10, 10), At(25, 25)], [0xFF, 0], "flood fill");

    // Pixel arrays are written unchanged, row after row.
    ClearScreen(0);
    DrawArray([RED, GREEN, BLUE], 10, 10, 2, 2);
    CheckEqual([GetPixel(10, 10), GetPixel(11, 10), GetPixel(10, 11), GetPixel(11, 11)],
               [0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFE000000], "DrawArray");
    DrawArray([0x10ABCDEF], 0, 0, 1, 1);
    CheckEqual(GetPixel(0, 0), 0xFEABCDEF, "no blending of array pixels");
    DrawArray([RED], 0, 0, 0, 5);
    DrawArray([RED], 0, 0, -3, -3);

    // Coordinates are signed 16-bit: 65536 + 7 is 7, 40000 is -25536.
    ClearScreen(0);
    Plot(65536 + 7, 3, RED);
    CheckEqual(At(7, 3), 0xFF0000, "16-bit wrapping");
    FilledCircle(40000, 10, 5, RED);
    FilledCircle(100, 100, 32767, GREEN);
    CheckEqual(At(639, 479), 0xFF00, "a huge radius is clipped");
    ClearScreen(0);
    Circle(100, 100, -5, RED);
    FilledCircle(100, 100, -5, RED);
    Ellipse(100, 100, -5, 3, RED);
    CustomCircle(100, 100, 30000, 30000, RED);
    CheckEqual(At(100, 100), 0, "negative radii draw nothing");
    CustomLine(-30000, -30000, 30000, 30000, 9, BLUE);

    // Text with the built-in font; background -1 draws none.
    ClearScreen(0);
    TextXY(0, 0, "##", WHITE, -1);
    TextXY(0, 20, " ", WHITE, RED);
    CheckEqual(At(3, 20), 0xFF0000, "an opaque background");
    TextXY(0, 40, "#", RED, -1);
    TextXY(0, 50, "#", WHITE, -1);
    var seen = {};
    for (var x = 0; x < 8; x++) for (var y = 40; y < 58; y++) seen[At(x, y)] = true;
    Check(seen[0xFF0000] && seen[0xFFFFFF], "glyphs in red and in white");
    var lit = 0;
    for (var x = 0; x < 16; x++) for (var y = 0; y < 8; y++) if (At(x, y)) lit++;
    Check(lit > 20, "glyphs drawn");

    // Blend modes. Mode 1 at the start; the worked values of modes 1 and 2.
    ClearScreen(Color(64, 80, 96));
    FilledBox(0, 0, 9, 9, Color(16, 32, 48, 128));
    CheckEqual(GetPixel(5, 5), Color(40, 56, 72), "mode 1");
    TransparencyEnabled(2);
    ClearScreen(Color(240, 80, 96));
    FilledBox(0, 0, 9, 9, Color(240, 32, 48, 128));
    CheckEqual(GetPixel(5, 5), Color(255, 95, 119), "mode 2");
    Plot(20, 20, Color(240, 32, 48, 128));
    CheckEqual(GetPixel(20, 20), Color(255, 95, 119), "points blend too");
    TransparencyEnabled(0);
    FilledBox(0, 0, 9, 9, Color(1, 2, 3, 4));
    CheckEqual(GetPixel(5, 5), 0xFE010203, "mode 0 is solid");
    // DrawTrans keeps the blender of the last mode applied: add.
    ClearScreen(Color(100, 0, 0));
    new Bitmap(1, 1, Color(100, 0, 0)).DrawTrans(0, 0);
    CheckEqual(GetPixel(0, 0), Color(200, 0, 0), "last blender stays installed");
    TransparencyEnabled(-4);
    FilledBox(0, 0, 9, 9, Color(1, 2, 3, 4));
    CheckEqual(GetPixel(5, 5), 0xFE010203, "a negative mode is solid");
    TransparencyEnabled(14);
    FilledBox(0, 0, 9, 9, Color(5, 6, 7, 8));
    CheckEqual(GetPixel(5, 5), 0xFE050607, "mode 14 is solid");
    for (var mode = 3; mode <= 13; mode++) {
        TransparencyEnabled(mode);
        ClearScreen(Color(100, 150, 200));
        FilledCircle(5, 5, 3, Color(50, 100, 250, 0));
        CheckEqual(GetPixel(5, 5), Color(99, 149, 199), "alpha 0 leaves d - 1 in mode " + mode);
    }
    TransparencyEnabled(1);
    ClearScreen(Color(10, 10, 10));
    FilledBox(0, 0, 3, 3, 0xFE808080);
    CheckEqual(GetPixel(1, 1), 0xFE808080, "alpha 254 is opaque in mode 1 and keeps its alpha");

    // Saving the screen.
    SaveBmpImage("screen.bmp");
    SavePcxImage("screen.pcx");
    SaveTgaImage("screen.tga");
    CheckEqual(new Bitmap("screen.tga").GetPixel(1, 1) & 0xFFFFFF, 0x808080, "saved and loaded");
    CheckThrows(function () { SaveBmpImage("no/such/dir/x.bmp"); }, "Can't save screen to BMP file 'no/such/dir/x.bmp'");
    CheckThrows(function () { SavePcxImage("no/such/dir/x.pcx"); }, "Can't save screen to PCX file");
    CheckThrows(function () { SaveTgaImage("no/such/dir/x.tga"); }, "Can't save screen to TGA file");
    Pass();
}
