// Images: every format from a file, a ZIP entry and a ByteArray, with the pixels their writers
// program: linux
// put there; the savers; and the messages for files that are not images.
// fixture: media
Include("check.js");

var KNOWN = [0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x0A141E, 0xC86432, 0x808080];

function Pixels(bmp) {
    var out = [];
    for (var y = 0; y < 2; y++) for (var x = 0; x < 4; x++) out.push(bmp.GetPixel(x, y) & 0xFFFFFF);
    return out;
}

function Near(a, b, tolerance) {
    for (var s = 0; s < 24; s += 8)
        if (Math.abs(((a >> s) & 255) - ((b >> s) & 255)) > tolerance) return false;
    return true;
}

function BytesOf(path) {
    var f = new File(path, "r");
    var bytes = f.ReadInts(f.GetSize());
    f.Close();
    return bytes;
}

function CheckKnown(bmp, what) {
    CheckEqual([bmp.width, bmp.height], [4, 2], what + " size");
    CheckEqual(Pixels(bmp), KNOWN, what);
}

function Setup() {
    ["png", "bmp", "pcx", "tga", "qoi", "webp", "web"].forEach(function (ext) {
        var b = new Bitmap("media/known." + ext);
        CheckEqual(b.filename, "media/known." + ext);
        CheckKnown(b, ext + " file");
        CheckKnown(new Bitmap(BytesOf("media/known." + ext)), ext + " bytes");
    });
    ["png", "qoi", "webp", "web", "bmp", "pcx", "tga"].forEach(function (ext) {
        var z = new Bitmap("media/media.zip=known." + ext);
        CheckEqual(z.filename, "media/media.zip=known." + ext);
        CheckKnown(z, ext + " entry");
    });
    var jpegs = [new Bitmap("media/known.jpg"), new Bitmap("media/media.zip=KNOWN.JPG"),
                 new Bitmap(BytesOf("media/known.jpg")), new Bitmap("media/progressive.jpg")];
    jpegs.forEach(function (j) {
        Pixels(j).forEach(function (c, i) { Check(Near(c, KNOWN[i], 40), "jpeg pixel " + i); });
    });
    var large = new Bitmap(BytesOf("media/large.jpg"));
    CheckEqual([large.width, large.height], [300, 300], "a JPEG of more than 64 KiB");

    // Alpha survives in 32-bit bitmaps.
    [new Bitmap("media/alpha.webp"), new Bitmap("media/alpha.png")].forEach(function (a) {
        Check(Math.abs((a.GetPixel(0, 0) >>> 24) - 0xFF) < 2, "GetPixel forces alpha on");
    });
    var found = new Bitmap(1, 1);
    SetRenderBitmap(found);
    ClearScreen(0xFF000000);
    new Bitmap("media/alpha.webp").DrawTrans(0, 0);
    Check(Near(found.GetPixel(0, 0), 0x800000, 2), "half-transparent red blends");
    SetRenderBitmap(null);

    // Savers: each format read back by our loaders (other programs judge them in a shell test).
    var picture = new Bitmap([0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF102030], 2, 2);
    picture.SaveBmpImage("p.bmp");
    picture.SavePcxImage("p.pcx");
    picture.SaveTgaImage("p.tga");
    picture.SavePngImage("p.png");
    picture.SaveQoiImage("p.qoi");
    picture.SaveWebpImage("p.webp");
    ["bmp", "pcx", "tga", "png", "qoi"].forEach(function (ext) {
        var back = new Bitmap("p." + ext);
        CheckEqual([back.GetPixel(0, 0), back.GetPixel(1, 0), back.GetPixel(0, 1), back.GetPixel(1, 1)],
                   [0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF102030], ext + " round trip");
    });
    new Bitmap(16, 16, 0xFFC86432).SaveWebpImage("flat.webp");
    Check(Near(new Bitmap("flat.webp").GetPixel(7, 7), 0xC86432, 4), "lossy webp round trip");
    CheckEqual(new Bitmap("p.webp").width, 2);
    // The screen: what the render target holds, whatever it is.
    ClearScreen(0xFF203040);
    SavePngImage("s.png");
    SaveQoiImage("s.qoi");
    SaveWebpImage("s.webp");
    CheckEqual(new Bitmap("s.qoi").GetPixel(639, 479), 0xFF203040, "screen as QOI");
    CheckEqual(new Bitmap("s.png").GetPixel(0, 0), 0xFF203040, "screen as PNG");
    SetRenderBitmap(picture);
    SaveQoiImage("target.qoi");
    SetRenderBitmap(null);
    CheckEqual(new Bitmap("target.qoi").width, 2, "the chosen target is saved");

    // Writing that fails, also only at the end of the file.
    ["/dev/full", "no/such/dir/p.x"].forEach(function (path) {
        CheckThrows(function () { picture.SaveQoiImage(path); }, "Can't save Bitmap to QOI file '" + path + "'");
        CheckThrows(function () { picture.SaveWebpImage(path); }, "Can't save Bitmap to WEBP file '" + path + "'");
        CheckThrows(function () { SaveQoiImage(path); }, "Can't save screen to QOI file '" + path + "'");
        CheckThrows(function () { SaveWebpImage(path); }, "Can't save screen to WEBP file '" + path + "'");
        CheckThrows(function () { picture.SavePngImage(path); }, "Can't save Bitmap to PNG file '" + path + "'");
        CheckThrows(function () { SavePngImage(path); }, "Can't save screen to PNG file '" + path + "'");
        CheckThrows(function () { picture.SaveBmpImage(path); }, "Can't save Bitmap to BMP file '" + path + "'");
        CheckThrows(function () { SaveTgaImage(path); }, "Can't save screen to TGA file '" + path + "'");
    });
    CheckThrows(function () { picture.SavePngImage("no/such/dir/p.png"); }, "Can't save Bitmap to PNG file");
    CheckThrows(function () { picture.SaveBmpImage("no/such/dir/p.bmp"); }, "Can't save Bitmap to BMP file");
    CheckThrows(function () { SavePngImage("no/such/dir/p.png"); }, "Can't save screen to PNG file 'no/such/dir/p.png'");

    // Files that are not images, or not whole ones.
    ["media/nope.png", "media/empty.bmp", "media/badtable.jpg", "media/short.bmp", "media/short.qoi", "media/wrong.bmp",
     "media/tone8.wav", "media/media.zip=nope.png", "media/nope.zip=known.png",
     "media/media.zip=tone8.wav", "media/media.zip=known.png.gif"].forEach(function (path) {
        CheckThrows(function () { new Bitmap(path); }, "Can't load image '" + path + "'");
    });
    CheckThrows(function () { new Bitmap(new ByteArray("hello, not an image")); }, "Unknown image format in ByteArray");
    CheckThrows(function () { new Bitmap(new ByteArray("GIF89a......")); }, "Can't load image from ByteArray(2): GIF");
    CheckThrows(function () { new Bitmap(BytesOf("media/short.qoi")); }, "Can't load image from ByteArray(2): QOI");
    Pass();
}
