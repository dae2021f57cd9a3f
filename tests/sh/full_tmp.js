// Every saver with the temporary folder full (full_tmp.sh): each saves a file of its own in the
// working folder, which has room; some are read back here, the others judged by the test.
Include("check.js");

function Setup() {
    FilledBox(0, 0, 99, 99, EGA.RED);
    var bitmap = new Bitmap(32, 32, EGA.GREEN);
    var pdf = new PDFGen(PDF_A4_WIDTH, PDF_A4_HEIGHT);
    pdf.AppendPage();
    var net = new Neural(2, 1, 3, 1);
    var source = new Zip("source.zip", "w");
    source.WriteBytes("entry", [4, 5, 6]);
    source.Close();
    // Each saver with the file name it saves to.
    var savers = [
        ["screen.bmp", function (p) { SaveBmpImage(p); }],
        ["bitmap.bmp", function (p) { bitmap.SaveBmpImage(p); }],
        ["screen.pcx", function (p) { SavePcxImage(p); }],
        ["bitmap.pcx", function (p) { bitmap.SavePcxImage(p); }],
        ["screen.tga", function (p) { SaveTgaImage(p); }],
        ["bitmap.tga", function (p) { bitmap.SaveTgaImage(p); }],
        ["screen.png", function (p) { SavePngImage(p); }],
        ["bitmap.png", function (p) { bitmap.SavePngImage(p); }],
        ["screen.qoi", function (p) { SaveQoiImage(p); }],
        ["screen.webp", function (p) { SaveWebpImage(p); }],
        ["document.pdf", function (p) { pdf.Save(p); }],
        ["network.net", function (p) { net.Save(p); }],
        ["archive.zip", function (p) {
            var z = new Zip(p, "w");
            z.WriteBytes("entry", [1, 2, 3]);
            z.Close();
        }],
        ["extracted.bin", function (p) { new Zip("source.zip", "r").ExtractFile("entry", p); }],
    ];
    for (var i = 0; i < savers.length; i++) {
        savers[i][1](savers[i][0]);
        Println("saved " + savers[i][0]);
    }
    CheckEqual(new Bitmap("bitmap.bmp").GetPixel(5, 5) & 0xFFFFFF, EGA.GREEN & 0xFFFFFF);
    CheckEqual(new Bitmap("screen.png").GetPixel(5, 5) & 0xFFFFFF, EGA.RED & 0xFFFFFF);
    CheckEqual(new Zip("archive.zip", "r").ReadBytes("entry"), [1, 2, 3]);
    CheckEqual(new File("extracted.bin", "rb").ReadBytes(), [4, 5, 6]);
    Pass();
}

function Loop() {}
