// Ports, the BIOS data area, printers and whole disk sectors by both addressing methods.
// program: dos
// flags: -x
// fixture: PC.CFG
Include("check.js");

var sector_bytes = 512;

// An image whose sector n holds the byte n & 255 at every offset.
function MakeImage(name, sectors) {
    var f = new File(name, "wb");
    for (var s = 0; s < sectors; s++) {
        var bytes = [];
        for (var i = 0; i < sector_bytes; i++) bytes.push(s & 255);
        f.WriteBytes(bytes);
    }
    f.Close();
}

function ImageSector(name, sector) {
    var f = new File(name, "rb");
    f.Seek(sector * sector_bytes);
    var bytes = f.ReadBytes(sector_bytes);
    f.Close();
    return bytes;
}

function Pattern(seed) {
    var bytes = [];
    for (var i = 0; i < 600; i++) bytes.push(i * seed + 300);
    return bytes;
}

function Low(bytes) {
    return bytes.slice(0, sector_bytes).map(function (b) { return b & 255; });
}

function Setup() {
    OutPortByte(888, 256);
    CheckEqual(InPortByte(888), 0, "only the low 8 bits are written");
    OutPortWord(0x300, 0xBEEF);
    CheckEqual(InPortWord(0x300), 0xBEEF);
    CheckEqual(InPortByte(0x301), 0xBE, "a word covers the next port");
    OutPortLong(0x310, -1);
    CheckEqual(InPortLong(0x310), 4294967295, "double words are unsigned");

    CheckEqual(GetSerialPorts(), [1016, 1000], "COM ports without the gap");
    CheckEqual(GetParallelPorts(), [888, 632]);
    CheckEqual(GetNumberOfFDD(), 2);
    CheckEqual(GetNumberOfHDD(), 3);

    var drives = [
        [0, null], [1, null], [2, "exeeds number of FDD!"], [127, "exeeds number of FDD!"],
        [128, null], [130, null], [131, "exeeds number of HDD!"], [-1, "must be > 0!"],
        ["0", "must be a number!"], [undefined, "must be a number!"]
    ];
    drives.forEach(function (c) {
        if (c[1] === null) {
            CheckEqual(typeof GetDiskStatus(c[0]), "number", "drive " + c[0]);
        } else {
            CheckThrows(function () { GetDiskStatus(c[0]); }, c[1], "drive " + c[0]);
            CheckThrows(function () { RawRead(c[0], 0); }, c[1], "RawRead drive " + c[0]);
        }
    });

    MakeImage("HD80.IMG", 64);
    MakeImage("HD81.IMG", 64);
    MakeImage("HD82.IMG", 4);
    CheckEqual(GetRawSectorSize(128), 64, "by the extensions");
    CheckEqual(GetRawSectorSize(129), 64, "by the geometry");
    CheckEqual(GetRawSectorSize(130), 1024, "the BIOS reports at most 1024 cylinders");

    // Sector 13 of a disk with 2 heads and 8 sectors per track is head 1, sector 6.
    [[128, 5], [128, 63], [129, 0], [129, 13], [129, 63]].forEach(function (c) {
        var got = RawRead(c[0], c[1]);
        CheckEqual(got.length, sector_bytes);
        Check(got.every(function (b) { return b === c[1]; }), "sector " + c[1] + " of " + c[0]);
    });
    CheckEqual(GetDiskStatus(128), 0, "status after a good read");

    RawWrite(128, 42, Pattern(7));
    CheckEqual(ImageSector("HD80.IMG", 42), Low(Pattern(7)), "extended write at its offset");
    RawWrite(129, 21, Pattern(3));
    CheckEqual(ImageSector("HD81.IMG", 21), Low(Pattern(3)), "CHS write at its offset");
    CheckEqual(RawRead(129, 21), Low(Pattern(3)), "read back");
    CheckEqual(ImageSector("HD81.IMG", 20)[0], 20, "the sector before is untouched");
    CheckEqual(ImageSector("HD81.IMG", 22)[0], 22, "the sector after is untouched");

    var failures = [
        [function () { RawRead(128, 64); }, "Could not read disk sector", "beyond the image"],
        [function () { RawRead(129, 64); }, "Could not read disk sector", "beyond the geometry"],
        [function () { RawRead(128, -1); }, "Could not read disk sector", "negative sector"],
        [function () { RawRead(129, -1); }, "Could not read disk sector", "negative CHS sector"],
        [function () { RawWrite(128, -1, Pattern(1)); }, "Could not write disk sector",
         "negative sector"],
        [function () { RawRead(130, 1024); }, "Could not read disk sector", "cylinder of 11 bits"],
        [function () { RawWrite(130, 1026, Pattern(1)); }, "Could not write disk sector",
         "cylinder of 11 bits"],
        [function () { RawWrite(129, 64, Pattern(1)); }, "Could not write disk sector", "beyond"],
        [function () { RawWrite(128, 0, 5); }, "Array expected", "no array"],
        [function () { RawWrite(128, 0, Pattern(1).slice(0, 511)); },
         "data array must contain at least 512 bytes", "511 bytes"],
        [function () { RawRead(0, 0); }, "Could not read disk sector", "floppy without image"],
        [function () { GetRawSectorSize(1); }, "Could not determine number of sectors", "no image"]
    ];
    failures.forEach(function (c) { CheckThrows(c[0], c[1], c[2]); });
    Check(GetDiskStatus(129) !== 0, "status after a failed read");
    CheckEqual(ImageSector("HD82.IMG", 2)[0], 2, "a refused write changes nothing");

    // Printers: LPT1 is ready, LPT2 reports an I/O error and out of paper.
    CheckEqual(_LPTStatus(0), 0x90);
    _LPTSend(0, "");
    CheckEqual(FileExists("LPT1.PRN"), false, "an empty text sends nothing");
    _LPTSend(0, "AB");
    _LPTReset(0);
    Check(LPTReset(0), "LPT1 is ready");
    LPTPrintln(0, "line");
    CheckEqual(Read("LPT1.PRN"), "ABline\r\n");
    var lpt2 = LPTStatus(1);
    Check(lpt2.ioError && lpt2.outOfPaper && !lpt2.ready, "LPT2 status taken apart");
    _LPTSend(1, "lost");
    CheckEqual(FileExists("LPT2.PRN"), false, "a failing printer takes nothing");
    CheckThrows(function () { LPTPrint(1, "x"); }, "Printer 1 is not ready");
    Pass();
}
