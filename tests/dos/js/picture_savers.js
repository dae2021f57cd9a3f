// The DOS program's bitmaps save BMP, PCX and TGA files and have no PNG, QOI or WEBP saver.
// program: dos
Include("check.js");

function Setup() {
    var b = new Bitmap(4, 3, 0xFF336699);
    CheckEqual(["SaveBmpImage", "SavePcxImage", "SaveTgaImage"].map(function (m) {
        return typeof b[m];
    }), ["function", "function", "function"], "the media library's savers");
    CheckEqual(["SavePngImage", "SaveQoiImage", "SaveWebpImage"].map(function (m) {
        return typeof b[m];
    }), ["undefined", "undefined", "undefined"], "no other saver");
    b.SaveTgaImage("b.tga");
    var back = new Bitmap("b.tga");
    CheckEqual([back.width, back.height, back.GetPixel(1, 1) & 0xFFFFFF], [4, 3, 0x336699],
               "a saved picture loads back");
    Pass();
}
