// File: reading and writing bytes, ByteArrays, lines and text; modes and messages.
Include("check.js");

function Setup() {
    var w = new File("out.bin", "wb");
    CheckEqual(w.mode, "wb");
    w.WriteByte(321);
    w.WriteBytes([256, 257, -1, 66], 3);
    w.WriteInts(new ByteArray("xyz"), 2);
    w.WriteString("AB");
    w.WriteLine("line");
    CheckEqual(w.Tell(), 13);
    CheckThrows(function () { w.ReadByte(); }, "File was opened for writing!");
    CheckThrows(function () { w.WriteBytes(5); }, "Array expected");
    CheckThrows(function () { w.WriteInts([1]); }, "ByteArray expected");
    w.Close();
    w.Close();
    CheckThrows(function () { w.WriteByte(1); }, "File was closed!");

    var r = new File("out.bin", "rb");
    CheckEqual(r.GetSize(), 13);
    CheckEqual(r.ReadByte(), 65, "WriteByte(321) wrote 65");
    CheckEqual(r.ReadBytes(3), [0, 1, 255]);
    CheckEqual(r.ReadBytes(0), [120], "a count of 0 reads one byte");
    CheckEqual(r.ReadInts(0).ToString(), "yABline\n", "ReadInts(0) reads to the end");
    CheckEqual(r.ReadByte(), null, "ReadInts(0) left nothing");
    r.Seek(4);
    CheckEqual(r.ReadInts(2).ToString(), "xy");
    CheckEqual(r.ReadLine(), "ABline\n");
    CheckEqual(r.ReadLine(), null, "end of file");
    CheckEqual(r.ReadByte(), null);
    CheckEqual(r.ReadByte(), null, "and again");
    r.Seek(-1, 2);
    CheckEqual(r.ReadByte(), 10, "Seek from the end");
    r.Seek(1);
    CheckEqual(r.ReadInts().length, 12, "all bytes to the end");
    r.Seek(1, 0);
    CheckEqual(r.ReadInts(2).ToString(), "\0\x01", "binary data keeps its zero byte");
    CheckThrows(function () { r.WriteLine("x"); }, "File was opened for reading!");
    CheckThrows(function () { r.Seek(-100); }, "Error setting file position!");
    r.Close();

    var long = new File("long.txt", "w");
    var text = "";
    for (var i = 0; i < 5000; i++) text += "x";
    long.WriteLine(text);
    long.Close();
    var l = new File("long.txt", "r");
    CheckEqual(l.ReadLine().length, 4096, "long lines come in pieces");
    CheckEqual(l.ReadLine().length, 905, "the rest with its line feed");
    l.Close();

    CheckThrows(function () { new File("out.bin", "x"); }, "Unknown mode for file 'x'");
    CheckThrows(function () { new File("no/such/file", "r"); }, "cannot open file 'no/such/file': ");
    MakeDir("adir");
    CheckThrows(function () { new File("adir", "r"); }, "cannot open file 'adir': Is a directory");

    // A conversion that closes the file while a write is on its way.
    var f = new File("closing.txt", "w");
    CheckThrows(function () {
        f.WriteString({ toString: function () { f.Close(); return "late"; } });
    }, "File was closed!");

    // A full disk: the flush of a text write fails, and so does the close after buffered bytes.
    var full = new File("/dev/full", "w");
    CheckThrows(function () { full.WriteString("x"); }, "Error writing to file!");
    var later = new File("/dev/full", "w");
    later.WriteBytes([1, 2, 3]);
    CheckThrows(function () { later.Close(); }, "Error writing to file!");
    CheckThrows(function () { later.ReadByte(); }, "File was closed!", "closed even after the error");
    Pass();
}
