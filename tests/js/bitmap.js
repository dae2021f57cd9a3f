// Bitmap: the six constructor forms, the properties, the methods and their messages.
// fixture: media
Include("check.js");

var RED = 0xFFFF0000, BLUE = 0xFF0000FF;

function Setup() {
    // Form 2: a plain bitmap, cleared to a colour or to 0.
    var plain = new Bitmap(3, 2);
    CheckEqual([plain.width, plain.height, plain.filename], [3, 2, "<<buffer>>"], "plain");
    CheckEqual(plain.GetPixel(0, 0), 0xFF000000, "alpha forced on by Bitmap.GetPixel");
    CheckEqual(new Bitmap(3, 2, RED).GetPixel(2, 1), RED, "cleared to a colour");
    CheckEqual(plain.GetPixel(3, 0), 0xFFFFFFFF, "outside the bitmap");
    var d = Object.getOwnPropertyDescriptor(plain, "width");
    Check(!d.writable && !d.configurable && d.enumerable, "property attributes");
    d = Object.getOwnPropertyDescriptor(Bitmap.prototype, "DrawTrans");
    Check(!d.writable && !d.enumerable && !d.configurable, "method attributes");
    CheckEqual(Bitmap.length, 5, "constructor length");
    CheckEqual(Bitmap.prototype.DrawAdvanced.length, 8);

    // Form 1: a copy of a rectangle of the render target; four numbers always select it.
    ClearScreen(BLUE);
    FilledBox(10, 10, 19, 19, RED);
    var copy = new Bitmap(5, 5, 20, 20);
    CheckEqual([copy.width, copy.height], [20, 20], "rectangle copy size");
    CheckEqual(copy.GetPixel(5, 5), RED, "copied pixel");
    CheckEqual(copy.GetPixel(0, 0), BLUE);
    CheckThrows(function () { new Bitmap(630, 0, 20, 10); }, "Bitmap rectangle out of range 630x0 -> 650x10.");
    CheckThrows(function () { new Bitmap(-1, 0, 2, 2); }, "Bitmap rectangle out of range 65535x0 -> 65537x2.");

    // Form 6: an array of colours; missing elements stay 0, surplus ones are ignored.
    var arr = new Bitmap([RED, BLUE, 0x12345678], 2, 2);
    CheckEqual([arr.GetPixel(0, 0), arr.GetPixel(1, 0), arr.GetPixel(0, 1), arr.GetPixel(1, 1)],
               [RED, BLUE, 0xFF345678, 0xFF000000], "array form");
    CheckEqual(new Bitmap([1, 2, 3, 4, 5], 1, 1).GetPixel(0, 0), 0xFF000001, "surplus ignored");

    // Form 3: BlurHash.
    var hash = new Bitmap("LEHV6nWB2yk8pyo0adR*.7kCMdnj", 16, 8);
    CheckEqual([hash.width, hash.height], [16, 8], "blurhash size");
    CheckEqual(hash.GetPixel(0, 0) >>> 24, 0xFF, "blurhash pixels are opaque");
    var flat = new Bitmap("00OZZy", 4, 4);
    CheckEqual(flat.GetPixel(3, 3), flat.GetPixel(0, 0), "one component is one colour");
    CheckThrows(function () { new Bitmap("LEHV6", 4, 4); }, "No valid blurhash: LEHV6");
    CheckThrows(function () { new Bitmap("00\"ZZy", 4, 4); }, "No valid blurhash: 00\"ZZy");

    // Forms 4 and 5 are the images test's; neither fits anything else.
    CheckThrows(function () { new Bitmap({}); }, "Unsupported contructor call.");
    CheckThrows(function () { new Bitmap([1], 1); }, "Unsupported contructor call.");

    // Sizes the media library cannot hold.
    CheckThrows(function () { new Bitmap(32768, 32769 - 65536 * 0); }, "Out of memory");
    CheckThrows(function () { new Bitmap(65535, 65535, RED); }, "Out of memory");
    CheckThrows(function () { new Bitmap([], 40000, 40000); }, "Out of memory");
    CheckThrows(function () { new Bitmap("LEHV6nWB2yk8pyo0adR*.7kCMdnj", 60000, 60000); }, "Out of memory");
    var none = new Bitmap(0, 0);
    CheckEqual([none.width, none.height], [0, 0], "an empty bitmap");
    none.Draw(0, 0);
    none.DrawTrans(0, 0);
    none.DrawAdvanced(0, 0, 5, 5, 0, 0, 10, 10);

    // Draw and its unsigned 16-bit coordinates: -10 is far off the right edge.
    ClearScreen(0);
    var sprite = new Bitmap(4, 4, RED);
    sprite.Draw(2, 3);
    CheckEqual(GetPixel(2, 3), RED, "drawn");
    CheckEqual(GetPixel(5, 6), RED);
    CheckEqual(GetPixel(6, 3), 0xFE000000, "not beyond");
    ClearScreen(0);
    sprite.Draw(-2, 0);
    CheckEqual(GetPixel(0, 0), 0xFE000000, "wrapped coordinates draw nothing here");

    // DrawAdvanced: scaled, with source rectangles that start or end beyond the bitmap.
    var quad = new Bitmap([RED, BLUE, BLUE, RED], 2, 2);
    ClearScreen(0);
    quad.DrawAdvanced(0, 0, 2, 2, 0, 0, 8, 8);
    CheckEqual([GetPixel(1, 1), GetPixel(6, 1), GetPixel(1, 6), GetPixel(7, 7)],
               [RED | 0, BLUE, BLUE, RED | 0].map(function (c) { return (c | 0xFE000000) >>> 0; }), "scaled 4x");
    ClearScreen(0);
    quad.DrawAdvanced(0, 0, 500, 500, 0, 0, 4, 4);
    CheckEqual(GetPixel(3, 0), (BLUE | 0xFE000000) >>> 0, "source width limited to the bitmap");
    ClearScreen(0);
    quad.DrawAdvanced(1, 1, 2, 2, 0, 0, 8, 8);
    CheckEqual(GetPixel(3, 3), (RED | 0xFE000000) >>> 0, "the part inside keeps its scale");
    CheckEqual(GetPixel(5, 5), 0xFE000000, "nothing is read beyond the source");
    quad.DrawAdvanced(5, 5, 2, 2, 0, 0, 8, 8);
    quad.DrawAdvanced(0, 0, 0, 2, 0, 0, 8, 8);

    // DrawTrans blends with the sprite's own alpha (blend mode 1 at the start of a run).
    ClearScreen(Color(64, 80, 96));
    new Bitmap(2, 2, Color(16, 32, 48, 128)).DrawTrans(0, 0);
    CheckEqual(GetPixel(0, 0), Color(40, 56, 72), "alpha sprite");
    new Bitmap(2, 2, 0x00FF00FF).DrawTrans(0, 0);
    CheckEqual(GetPixel(1, 1), Color(40, 56, 72), "the mask colour is skipped");

    // Clear.
    var c = new Bitmap(2, 2, RED);
    c.Clear();
    CheckEqual(c.GetPixel(1, 1), 0xFF000000, "cleared");

    // The render target.
    var canvas = new Bitmap(50, 40);
    SetRenderBitmap(canvas);
    CheckEqual([SizeX(), SizeY()], [50, 40], "size of the chosen target");
    FilledBox(0, 0, 4, 4, RED);
    CheckEqual(canvas.GetPixel(2, 2), RED, "drawn into the bitmap");
    CheckEqual(___render___bitmap___, canvas, "kept reachable");
    SetRenderBitmap(null);
    CheckEqual(SizeX(), 640, "default restored by null");
    CheckEqual(___render___bitmap___, null);
    SetRenderBitmap(canvas);
    SetRenderBitmap();
    CheckEqual(SizeX(), 640, "default restored by nothing");
    CheckThrows(function () { SetRenderBitmap(5); }, "Bitmap expected");
    CheckThrows(function () { Bitmap.prototype.Draw.call({}, 0, 0); }, "Bitmap");

    // A render bitmap that the collector takes is replaced by the default target.
    SetRenderBitmap(new Bitmap(10, 10));
    ___render___bitmap___ = null;
    new Bitmap(1, 1);
    CheckEqual(SizeX(), 640, "back to the default after the collection");
    Pass();
}
