// Every saver of the program on the files that savers_as_user.sh made, as an ordinary user:
// for each saver S, "S.ro" is read-only, "S.full" links to a device that is always full,
// "S.linked" has a second name, "closed/S.open" lies in a folder the user may not write and
// "disk/S.disk", when there is such a folder, on a disk without room; "S.setid" is the user's
// own file with its set-id bits, and a file whose name is 250 characters ends in ".S".
Include("check.js");

var long = new Array(247).join("l");

function Setup() {
    FilledBox(0, 0, 20, 20, EGA.RED);
    var bitmap = new Bitmap(8, 8, EGA.GREEN);
    var pdf = new PDFGen(PDF_A4_WIDTH, PDF_A4_HEIGHT);
    pdf.AppendPage();
    var net = new Neural(2, 1, 3, 1);
    var zip = new Zip("entry.zip", "w");
    zip.WriteBytes("entry", [1, 2, 3]);
    zip.Close();
    zip = new Zip("entry.zip", "r");
    var savers = {
        bmp: function (p) { SaveBmpImage(p); },
        pcx: function (p) { bitmap.SavePcxImage(p); },
        tga: function (p) { SaveTgaImage(p); },
        png: function (p) { SavePngImage(p); },
        qoi: function (p) { bitmap.SaveQoiImage(p); },
        webp: function (p) { SaveWebpImage(p); },
        pdf: function (p) { pdf.Save(p); },
        net: function (p) { net.Save(p); },
        extract: function (p) { zip.ExtractFile("entry", p); },
    };
    for (var name in savers) {
        var save = savers[name];
        CheckThrows(function () { save(name + ".ro"); }, undefined, name + " read-only");
        CheckThrows(function () { save(name + ".full"); }, undefined, name + " full device");
        if (FileExists("disk/" + name + ".disk"))
            CheckThrows(function () { save("disk/" + name + ".disk"); }, undefined, name + " full disk");
        save(name + ".linked");
        save("closed/" + name + ".open");
        save(name + ".setid");
        save(long + "." + name);
        Println("saved " + name);
    }
    zip.Close();
    Pass();
}

function Loop() {}
