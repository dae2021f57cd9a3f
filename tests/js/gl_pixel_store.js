// Pixel transfers under pixel-store settings that a script changed: the GL reads and writes
// program: linux
// where those settings say, the buffers reach that far, and what lies past the script's own
// data is zeros. Results that stay within the data are those of the default settings.
Include("check.js");

function Rgba(r, g, b, a) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}
var RED = Rgba(255, 0, 0, 255), GREEN = Rgba(0, 255, 0, 255), BLUE = Rgba(0, 0, 255, 255);
var WHITE = Rgba(255, 255, 255, 255), BLACK = Rgba(0, 0, 0, 255);

var SETTINGS = ["ALIGNMENT", "ROW_LENGTH", "SKIP_PIXELS", "SKIP_ROWS"];
var DEFAULTS = [4, 0, 0, 0];

function Store(direction, values) {
    for (var i = 0; i < SETTINGS.length; ++i) {
        var v = values[SETTINGS[i]];
        glPixelStore(GL[direction + "_" + SETTINGS[i]], v === undefined ? DEFAULTS[i] : v);
    }
    CheckEqual(glGetError(), GL.NO_ERROR, direction + " settings accepted");
}

function Reset() {
    Store("PACK", {});
    Store("UNPACK", {});
}

function Flat() {
    glViewport(0, 0, GL.WIDTH, GL.HEIGHT);
    glMatrixMode(GL.PROJECTION);
    glLoadIdentity();
    glOrtho(0, GL.WIDTH, 0, GL.HEIGHT, -1, 1);
    glMatrixMode(GL.MODELVIEW);
    glLoadIdentity();
}

function Clear() {
    glClearColor(0, 0, 0, 1);
    glClear(GL.COLOR_BUFFER_BIT);
}

function Bitmaps() {
    Clear();
    glColor3(1, 1, 1);
    // Two rows of 8 pixels take one byte each, but under the alignment of 4 the GL reads the
    // second row from byte 4: past the two entries it reads zeros.
    glRasterPos2(10, 10);
    glBitmap(8, 2, 0, 0, 0, 0, [0xFF, 0xFF]);
    CheckEqual(glReadPixels(10, 10, 8, 1), [WHITE, WHITE, WHITE, WHITE, WHITE, WHITE, WHITE, WHITE],
               "the first row");
    CheckEqual(glReadPixels(10, 11, 8, 1), [BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK],
               "the padded second row is empty");
    // Entries past the count are the GL's padding and its second row.
    glRasterPos2(30, 10);
    glBitmap(8, 2, 0, 0, 0, 0, [0x80, 0, 0, 0, 0x01, 0, 0, 0]);
    CheckEqual(glReadPixels(30, 10, 8, 2),
               [WHITE, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK,
                BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, WHITE], "both rows as padded");
    // Wide skips and rows: the GL reads far past the count.
    Store("UNPACK", { ALIGNMENT: 8, ROW_LENGTH: 512, SKIP_PIXELS: 100, SKIP_ROWS: 40 });
    Clear();
    glRasterPos2(50, 50);
    glBitmap(9, 3, 0, 0, 0, 0, [0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF]);
    CheckEqual(glReadPixels(50, 50, 3, 1), [BLACK, BLACK, BLACK], "only zeros were read");
    Reset();
}

function Stipple(row) {
    var bytes = [];
    for (var r = 0; r < 32; ++r) bytes.push(row(r), row(r), row(r), row(r));
    return bytes;
}

function Stipples() {
    glPolygonStipple(Stipple(function (r) { return r; }));
    var got = glGetPolygonStipple();
    CheckEqual(got.length, 128, "128 bytes back");
    CheckEqual(got.slice(60, 64), [15, 15, 15, 15], "row 15");
    // Read with rows of 8 bytes: the GL writes 4 bytes at every eighth, the rest stays zero.
    Store("PACK", { ROW_LENGTH: 64 });
    got = glGetPolygonStipple();
    CheckEqual(got.length, 128, "still 128 bytes");
    CheckEqual(got.slice(0, 16), [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0], "rows 0 and 1");
    CheckEqual(got.slice(120, 128), [15, 15, 15, 15, 0, 0, 0, 0], "row 15 is the last to fit");
    Store("PACK", { SKIP_ROWS: 1000, SKIP_PIXELS: 1000, ALIGNMENT: 8 });
    CheckEqual(glGetPolygonStipple(), Stipple(function () { return 0; }), "written past the 128");
    Reset();
    // Written with rows of 8 bytes: only 128 entries give rows 0 to 15, the rest are zeros.
    Store("UNPACK", { ROW_LENGTH: 64 });
    var wide = [];
    for (var i = 0; i < 256; ++i) wide.push(i >> 3);
    glPolygonStipple(wide.slice(0, 128));
    Store("UNPACK", {});
    got = glGetPolygonStipple();
    CheckEqual(got.slice(60, 68), [15, 15, 15, 15, 0, 0, 0, 0], "rows 15 and 16");
    Store("UNPACK", { ROW_LENGTH: 64 });
    glPolygonStipple(wide);
    Store("UNPACK", {});
    CheckEqual(glGetPolygonStipple().slice(124, 128), [31, 31, 31, 31], "all 256 entries read");
}

function Pixels() {
    var image = new Bitmap([RED, GREEN, BLUE, WHITE], 2, 2);
    Clear();
    // Rows of 4 pixels: the second row comes from bytes 16 to 23, past the image.
    Store("UNPACK", { ROW_LENGTH: 4 });
    glRasterPos2(100, 100);
    glDrawPixels(image);
    Store("UNPACK", {});
    CheckEqual(glReadPixels(100, 100, 2, 2), [RED, GREEN, 0, 0],
               "the second row is transparent zeros");
    // Rows of 2 pixels padded to 8 bytes: unchanged, the rows are 8 bytes already.
    Store("UNPACK", { ALIGNMENT: 8 });
    glDrawPixels(image);
    Store("UNPACK", {});
    CheckEqual(glReadPixels(100, 100, 2, 2), [RED, GREEN, BLUE, WHITE], "aligned rows as before");
    // Three pixels a row, padded to 16 bytes: the GL's second row starts a pixel late.
    var odd = new Bitmap([RED, GREEN, BLUE, WHITE, RED, GREEN], 3, 2);
    Store("UNPACK", { ALIGNMENT: 8 });
    glDrawPixels(odd);
    Store("UNPACK", {});
    CheckEqual(glReadPixels(100, 100, 3, 2), [RED, GREEN, BLUE, RED, GREEN, 0], "padded rows");
    Store("UNPACK", { ALIGNMENT: 8, ROW_LENGTH: 300, SKIP_PIXELS: 17, SKIP_ROWS: 90 });
    glDrawPixels(odd);
    Reset();

    // Reading: rows of 4 pixels put the second row at bytes 16 to 23, past the 4 elements.
    Clear();
    glRasterPos2(100, 100);
    glDrawPixels(image);
    Store("PACK", { ROW_LENGTH: 4 });
    CheckEqual(glReadPixels(100, 100, 2, 2), [RED, GREEN, 0, 0], "unwritten elements are 0");
    Store("PACK", { ALIGNMENT: 8 });
    CheckEqual(glReadPixels(100, 100, 2, 2), [RED, GREEN, BLUE, WHITE], "aligned rows as before");
    Store("PACK", { SKIP_ROWS: 1 });
    CheckEqual(glReadPixels(100, 100, 2, 2), [0, 0, RED, GREEN], "skipped rows");
    Store("PACK", { ALIGNMENT: 8, ROW_LENGTH: 1000, SKIP_PIXELS: 999, SKIP_ROWS: 999 });
    CheckEqual(glReadPixels(0, 0, 3, 3), [0, 0, 0, 0, 0, 0, 0, 0, 0], "all written elsewhere");
    Reset();
}

// A bitmap's pixels without alpha, which its GetPixel reports in a way of its own.
function Colours(bitmap) {
    var list = [];
    for (var y = 0; y < bitmap.height; ++y)
        for (var x = 0; x < bitmap.width; ++x) list.push(bitmap.GetPixel(x, y) & 0xFFFFFF);
    return list;
}
var R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF;

function Textures() {
    var image = new Bitmap([RED, GREEN, BLUE, WHITE], 2, 2);
    var column = new Bitmap([RED, GREEN, BLUE, WHITE, RED, GREEN, BLUE, WHITE], 1, 8);
    glBindTexture(GL.TEXTURE_2D, glGenTextures(1)[0]);
    Store("UNPACK", { ROW_LENGTH: 4 });
    glTexImage2D(0, GL.RGBA, 0, image);
    Store("UNPACK", {});
    var back = glGetTexImage(GL.TEXTURE_2D, 0);
    CheckEqual(Colours(back), [R, G, 0, 0], "uploaded rows of 4 pixels");
    glTexImage2D(0, GL.RGBA, 0, image);
    Store("PACK", { ROW_LENGTH: 4 });
    back = glGetTexImage(GL.TEXTURE_2D, 0);
    CheckEqual(Colours(back), [R, G, 0, 0], "read back in rows of 4 pixels");
    Store("PACK", { ALIGNMENT: 8, ROW_LENGTH: 700, SKIP_PIXELS: 300, SKIP_ROWS: 200 });
    glGetTexImage(GL.TEXTURE_2D, 0);
    Reset();

    glBindTexture(GL.TEXTURE_1D, glGenTextures(1)[0]);
    Store("UNPACK", { SKIP_PIXELS: 2 });
    glTexImage1D(0, GL.RGBA, 0, column);
    Store("UNPACK", {});
    var row = glGetTexImage(GL.TEXTURE_1D, 0);
    CheckEqual(Colours(row), [B, W, R, G, B, W, 0, 0], "skipped texels");
    Store("PACK", { SKIP_PIXELS: 5000, ALIGNMENT: 8 });
    glGetTexImage(GL.TEXTURE_1D, 0);
    Reset();

    // Every target: an image the GL knows, or its error.
    var targets = [GL.TEXTURE_1D, GL.TEXTURE_2D, GL.TEXTURE_3D_EXT, GL.TEXTURE_CUBE_MAP_ARB,
                   GL.TEXTURE_CUBE_MAP_POSITIVE_X_ARB, GL.PROXY_TEXTURE_2D, 0x84F5, 0x8C1A,
                   0x8C18, 0x9009, 0x8C2A, 0, -1];
    Store("PACK", { SKIP_ROWS: 3, ROW_LENGTH: 9 });
    glPixelStore(GL.PACK_SKIP_IMAGES_EXT, 4);
    glPixelStore(GL.PACK_IMAGE_HEIGHT_EXT, 7);
    for (var t = 0; t < targets.length; ++t) {
        for (var level = -1; level < 3; ++level) {
            try {
                var b = glGetTexImage(targets[t], level);
                Check(b.width >= 0, "a bitmap");
            } catch (e) {
                Check(String(e.message).indexOf("GL state error ") === 0, "target " + targets[t] +
                      ": " + e.message);
            }
        }
    }
    glPixelStore(GL.PACK_SKIP_IMAGES_EXT, 0);
    glPixelStore(GL.PACK_IMAGE_HEIGHT_EXT, 0);
    Reset();
}

function Absurd() {
    // Settings whose buffers would not fit in memory are refused before the GL is called.
    var image = new Bitmap([RED], 1, 1);
    Store("UNPACK", { ROW_LENGTH: 0x40000000, SKIP_ROWS: 0x40000000 });
    CheckThrows(function () { glDrawPixels(image); }, "Out of memory");
    CheckThrows(function () { glBitmap(8, 8, 0, 0, 0, 0, [1, 2, 3, 4, 5, 6, 7, 8]); },
                "Out of memory");
    CheckThrows(function () { glPolygonStipple(Stipple(function () { return 1; })); },
                "Out of memory");
    Store("PACK", { SKIP_PIXELS: 0x40000000, SKIP_ROWS: 0x40000000 });
    CheckThrows(function () { glReadPixels(0, 0, 1, 1); }, "Out of memory");
    CheckThrows(function () { glGetPolygonStipple(); }, "Out of memory");
    Reset();
}

// An argument whose conversion changes the pixel-store settings: `settings` for `direction`.
function Changing(direction, settings, value) {
    return { valueOf: function () { Store(direction, settings); return value; } };
}

// Conversions run script code, which may change the pixel-store settings: every buffer is sized
// under the settings that hold once every argument and element is converted.
function Conversions() {
    var absurd = { ROW_LENGTH: 0x40000000, SKIP_ROWS: 0x40000000 };
    var image = new Bitmap([RED], 1, 1);
    var texture = glGenTextures(1)[0];
    var stipple = Stipple(function () { return 0xFF; });
    var late = stipple.slice();
    late[127] = Changing("UNPACK", absurd, 0xFF);
    var cases = [
        ["glPolygonStipple, its last element", function () { glPolygonStipple(late); }],
        ["glBitmap, an element", function () {
            glBitmap(8, 2, 0, 0, 0, 0, [0xFF, Changing("UNPACK", absurd, 0xFF)]);
        }],
        ["glBitmap, the width", function () {
            glBitmap(Changing("UNPACK", absurd, 8), 1, 0, 0, 0, 0, [0xFF]);
        }],
        ["glTexImage2D, the level", function () {
            glTexImage2D(Changing("UNPACK", absurd, 0), GL.RGBA, 0, image);
        }],
        ["glTexImage1D, the border", function () {
            glTexImage1D(0, GL.RGBA, Changing("UNPACK", absurd, 0), image);
        }],
        ["glReadPixels, the height", function () {
            glReadPixels(0, 0, 1, Changing("PACK", absurd, 1));
        }],
        ["glGetTexImage, the level", function () {
            glGetTexImage(GL.TEXTURE_2D, Changing("PACK", absurd, 0));
        }],
    ];
    glBindTexture(GL.TEXTURE_2D, texture);
    glTexImage2D(0, GL.RGBA, 0, image);
    cases.forEach(function (c) {
        CheckThrows(c[1], "Out of memory", c[0]);
        Reset();
    });

    // Settings that reach further once the first element is converted: all 256 entries count.
    var wide = [Changing("UNPACK", { ROW_LENGTH: 64 }, 0)];
    for (var i = 1; i < 256; ++i) wide.push(i >> 3);
    glPolygonStipple(wide);
    Reset();
    CheckEqual(glGetPolygonStipple().slice(120, 128), [30, 30, 30, 30, 31, 31, 31, 31],
               "the stipple read in rows of 8 bytes");
    // A wider alignment from an element: the second row is read from byte 8.
    Clear();
    glColor3(1, 1, 1);
    glRasterPos2(10, 10);
    glBitmap(8, 2, 0, 0, 0, 0, [0xFF, Changing("UNPACK", { ALIGNMENT: 8 }, 0), 0, 0, 0, 0, 0, 0,
                                0x01]);
    Reset();
    CheckEqual(glReadPixels(10, 11, 8, 1), [BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, WHITE],
               "the second row under the alignment of 8");

    // A name that cannot be converted leaves every list of the call uncalled.
    var list = glGenLists(1);
    glNewList(list, GL.COMPILE);
    glColor3(1, 0, 0);
    glEndList();
    glColor3(0, 0, 1);
    CheckThrows(function () {
        glCallLists([list, { valueOf: function () { throw new Error("MARK"); } }]);
    }, "MARK");
    CheckEqual(glGetFloat(GL.CURRENT_COLOR).slice(0, 3), [0, 0, 1], "no list was called");
    glCallLists([list]);
    CheckEqual(glGetFloat(GL.CURRENT_COLOR).slice(0, 3), [1, 0, 0], "the list runs");
    glDeleteLists(list, 1);
    glDeleteTextures(texture);
}

function Setup() {
    glInit();
    Flat();
    Bitmaps();
    Stipples();
    Pixels();
    Textures();
    Absurd();
    Conversions();
    CheckEqual(glGetError(), GL.NO_ERROR, "no GL error left");
    Pass();
}
