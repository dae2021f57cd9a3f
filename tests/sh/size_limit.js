// Every saver under a file size limit that its new bytes exceed (size_limit.sh): for each saver
// S, "S.old" holds its old bytes, and the save must fail with the reason and leave them;
// "entry.zip" holds an entry of 8000 bytes.
Include("check.js");

// Pictures that no encoder makes small: boxes in colours of a seeded sequence (the minimal
// standard generator, whose products a double holds exactly).
var seed = 12345;
function next() {
    seed = (seed * 16807) % 2147483647;
    return seed;
}

function Setup() {
    for (var i = 0; i < 3000; i++) {
        var x = next() % 640, y = next() % 480;
        FilledBox(x, y, x + next() % 40, y + next() % 40,
                  Color(next() % 256, next() % 256, next() % 256));
    }
    var bitmap = new Bitmap(64, 64, EGA.GREEN);
    var pdf = new PDFGen(PDF_A4_WIDTH, PDF_A4_HEIGHT);
    for (var page = 0; page < 40; page++) pdf.AppendPage();
    var net = new Neural(40, 1, 40, 10);
    var source = new Zip("entry.zip", "r");
    var bytes = source.ReadBytes("entry");
    var savers = {
        bmp: function (p) { SaveBmpImage(p); },
        bitmap_bmp: function (p) { bitmap.SaveBmpImage(p); },
        pcx: function (p) { SavePcxImage(p); },
        tga: function (p) { bitmap.SaveTgaImage(p); },
        png: function (p) { SavePngImage(p); },
        qoi: function (p) { SaveQoiImage(p); },
        webp: function (p) { SaveWebpImage(p); },
        pdf: function (p) { pdf.Save(p); },
        net: function (p) { net.Save(p); },
    };
    for (var name in savers) {
        var save = savers[name];
        CheckThrows(function () { save(name + ".old"); }, "File too large", name);
        Println("refused " + name);
    }
    // The errors of an extraction and of an archive's close are the archive's; the reason is
    // logged.
    CheckThrows(function () { source.ExtractFile("entry", "extract.old"); }, "(zip_entry_fread)!",
                "extract");
    Println("refused extract");
    var z = new Zip("zip.old", "a", 0);
    z.WriteBytes("entry", bytes);
    CheckThrows(function () { z.Close(); }, "ZIP error!", "zip");
    Println("refused zip");
    source.Close();
    Pass();
}

function Loop() {}
