// Zip: writing, reading, listing, extracting and deleting entries; modes and messages.
// fixture: size_claim.zip
Include("check.js");

function Setup() {
    var src = new File("source.txt", "w");
    src.WriteString("from a file");
    src.Close();

    var z = new Zip("made.zip", "w", 42);
    z.WriteBytes("bytes.bin", [256, 257, -1]);
    z.WriteInts("dir/text.txt", new ByteArray("hello"));
    z.AddFile("copy.txt", "source.txt");
    CheckThrows(function () { z.ReadBytes("bytes.bin"); }, "ZIP was not opened for reading!");
    CheckThrows(function () { z.WriteBytes("x", 5); }, "Array expected");
    CheckThrows(function () { z.AddFile("y", "missing.txt"); },
                "Could not add 'missing.txt' as 'y' to ZIP (zip_entry_fwrite)!");
    // The entry must not depend on its source still being there when the archive is written.
    RmFile("source.txt");
    z.Close();
    z.Close();
    CheckThrows(function () { z.NumEntries(); }, "ZIP was closed!");

    var r = new Zip("made.zip", "r");
    CheckEqual(r.NumEntries(), 3);
    var names = r.GetEntries().map(function (e) { return e.name + ":" + e.size; });
    CheckEqual(names, ["bytes.bin:3", "dir/text.txt:5", "copy.txt:11"]);
    CheckEqual(r.GetEntries()[0].is_directory, false);
    CheckEqual(r.ReadBytes("bytes.bin"), [0, 1, 255], "low 8 bits");
    CheckEqual(r.ReadInts("DIR/TEXT.TXT").ToString(), "hello", "names ignore case");
    CheckEqual(r.ReadInts("copy.txt").ToString(), "from a file");
    r.ExtractFile("copy.txt", "extracted.txt");
    CheckEqual(Read("extracted.txt"), "from a file");
    CheckThrows(function () { r.ReadBytes("none"); },
                "Could not extract entry 'none' from ZIP (zip_entry_open)!");
    CheckThrows(function () { r.DeleteFile("copy.txt"); }, "ZIP was not opened for deleting!");
    CheckThrows(function () { r.WriteBytes("a", []); }, "ZIP was not opened for writing!");
    r.Close();

    var d = new Zip("made.zip", "delete");
    d.DeleteFile("copy.txt");
    CheckThrows(function () { d.DeleteFile("none"); },
                "Could not delete 'none' from ZIP (zip_entries_delete)!");
    d.Close();
    var a = new Zip("made.zip", "append");
    a.WriteBytes("more.bin", [1]);
    a.Close();
    CheckEqual(new Zip("made.zip", "r").NumEntries(), 3, "deleted one, appended one");

    CheckEqual(ReadZIP("made.zip", "dir/text.txt"), "hello");
    CheckThrows(function () { ReadZIP("made.zip", "nope"); }, "Can't open ZIP 'made.zip' = 'nope'");
    CheckThrows(function () { new Zip("made.zip", "x"); }, "Unknown mode for ZIP 'x'");
    CheckThrows(function () { new Zip("missing.zip", "r"); }, "cannot open ZIP 'missing.zip'");
    var junk = new File("junk.zip", "w");
    junk.WriteString("PK\u0003\u0004 this is no archive");
    junk.Close();
    CheckThrows(function () { new Zip("junk.zip", "r"); }, "cannot open ZIP 'junk.zip'");

    // A conversion that closes the archive while an entry is being made.
    var closing = new Zip("closing.zip", "w");
    CheckThrows(function () {
        closing.WriteBytes("a", [{ valueOf: function () { closing.Close(); return 1; } }]);
    }, "ZIP was closed!");

    // Closing an archive whose folder has gone cannot write it: an error, not a silent loss.
    MakeDir("gone");
    var lost = new Zip("gone/lost.zip", "w");
    lost.WriteBytes("a", [1]);
    RmDir("gone");
    CheckThrows(function () { lost.Close(); }, "ZIP error!");

    // An entry larger than the first room made for it comes back whole.
    var large = new ByteArray();
    for (var i = 0; i < 200000; i++) large.Push(i * 7);
    var big = new Zip("large.zip", "w");
    big.WriteInts("large.bin", large);
    big.Close();
    var back = new Zip("large.zip", "r").ReadInts("large.bin");
    CheckEqual(back.length, 200000);
    CheckEqual([back.Get(65535), back.Get(65536), back.Get(199999)],
               [(65535 * 7) & 255, (65536 * 7) & 255, (199999 * 7) & 255]);

    // A name longer than the format's 16-bit length field is refused, not stored cut, and
    // adds nothing.
    var longName = new Array(70001).join("n");
    var names = new Zip("names.zip", "w");
    names.WriteBytes("kept", [1]);
    CheckThrows(function () { names.WriteBytes(longName, [1]); },
                "Could create 'nnnn");
    CheckThrows(function () { names.WriteInts(longName, new ByteArray("x")); },
                "(zip_entry_open)!");
    var named_file = new File("named.txt", "w");
    named_file.WriteString("x");
    named_file.Close();
    CheckThrows(function () { names.AddFile(longName, "named.txt"); },
                "Could not add 'named.txt' as 'nnnn");
    names.WriteBytes(longName.substring(0, 65535), [2]);
    names.Close();
    var named = new Zip("names.zip", "r");
    CheckEqual(named.GetEntries().map(function (e) { return e.name.length; }), [4, 65535]);
    CheckEqual(named.ReadBytes(longName.substring(0, 65535)), [2]);
    named.Close();

    // The entry big.bin holds 17 bytes, and its sizes claim 2^62: a damaged entry, which is
    // refused without making room for what it claims.
    var claim = new Zip("size_claim.zip", "r");
    CheckEqual(claim.GetEntries()[0].size, Math.pow(2, 62));
    CheckThrows(function () { claim.ReadInts("big.bin"); },
                "Could not extract entry 'big.bin' from ZIP (zip_entry_open)!");
    CheckThrows(function () { claim.ReadBytes("big.bin"); },
                "Could not extract entry 'big.bin' from ZIP (zip_entry_open)!");
    CheckThrows(function () { claim.ExtractFile("big.bin", "big.out"); },
                "Could not extract 'big.bin' into 'big.out' from ZIP (zip_entry_open)!");
    claim.Close();
    CheckThrows(function () { ReadZIP("size_claim.zip", "big.bin"); },
                "Can't open ZIP 'size_claim.zip' = 'big.bin'");
    Pass();
}
