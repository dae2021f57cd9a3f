// The archives that zip_saving.sh judges, written as an ordinary user. Files the shell made:
// an empty file "empty.txt", an archive "old.zip" with one entry, "keep.zip" and "gone.zip"
// with entries, "full.zip" a link to a device that is always full, a folder "closed" that the
// user may not write, and maybe "disk/big.zip" on a disk with too little room.
Include("check.js");

function Setup() {
    var z = new Zip("entries.zip", "w");
    z.WriteBytes("empty-array", []);
    z.WriteInts("empty-bytes", new ByteArray());
    z.AddFile("empty-file", "empty.txt");
    z.WriteBytes("three", [1, 2, 3]);
    z.Close();

    new Zip("none.zip", "w").Close();
    new Zip("appended.zip", "a").Close();
    new Zip("old.zip", "w").Close();
    var d = new Zip("gone.zip", "d");
    d.DeleteFile("a.txt");
    d.DeleteFile("b.txt");
    d.Close();

    // Collected without Close(): written all the same.
    var g = new Zip("collected.zip", "w");
    g.WriteBytes("kept", [75]);
    g = null;
    Gc();

    ["w", "a"].forEach(function (mode) {
        CheckThrows(function () { new Zip("nodir/lost.zip", mode); },
                    "cannot open ZIP 'nodir/lost.zip'", mode);
        CheckThrows(function () { new Zip("closed/x.zip", mode); },
                    "cannot open ZIP 'closed/x.zip'", mode);
        // A folder the user may write in is no archive to write.
        CheckThrows(function () { new Zip("open", mode); }, "cannot open ZIP 'open'", mode);
    });

    var full = new Zip("full.zip", "w");
    full.WriteBytes("x", [1]);
    CheckThrows(function () { full.Close(); }, "ZIP error!");
    // A collected archive that cannot be written says so in the log.
    full = new Zip("full.zip", "w");
    full.WriteBytes("y", [2]);
    full = null;
    Gc();

    if (FileExists("disk/big.zip")) {
        var big = new Zip("disk/big.zip", "a", 0);
        var bytes = [];
        for (var i = 0; i < 65536; i++) bytes.push(i * 7);
        big.WriteBytes("more", bytes);
        CheckThrows(function () { big.Close(); }, "ZIP error!");
    }
    Pass();
}

function Loop() {}
