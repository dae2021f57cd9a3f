// The DOS forms of the drive and memory functions and of Stat's drive.
// program: dos
// fixture: PC.CFG
Include("check.js");

function Setup() {
    CheckEqual(GetDrive(), 3, "C: at start");
    var selections = [[4, 4], [259, 3], [1, 1], [0, 1], [26, 1], [5, 1], [2, 2], [3, 3]];
    selections.forEach(function (s) {
        CheckEqual(SetDrive(s[0]), 5, "logical drives after SetDrive(" + s[0] + ")");
        CheckEqual(GetDrive(), s[1], "drive after SetDrive(" + s[0] + ")");
    });

    MakeDir("ddrive");
    var f = new File("ddrive/f.txt", "wb");
    f.WriteString("x");
    f.Close();
    CheckEqual(Stat("ddrive/f.txt").drive, "D:", "a file on a drive of its own");
    CheckEqual(Stat("ddrive").drive, "D:", "the drive's folder itself");
    CheckEqual(Stat("test.js").drive, "C:");

    var m = MemoryInfo();
    CheckEqual(Object.keys(m).sort(), ["remaining", "total"]);
    CheckEqual(m.total, 16384 * 4096);
    CheckEqual(m.remaining, 12288 * 4096);
    Check(LFN_SUPPORTED instanceof Boolean, "LFN_SUPPORTED");
    Pass();
}
