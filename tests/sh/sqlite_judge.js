// Kaxo's half of sqlite_judge.sh: reads the database that the sqlite3 command made, and writes
// one for it to read back.
Include("check.js");

function Setup() {
    var theirs = new SQLite("theirs.db");
    var rows = theirs.Exec("SELECT id, name, data, score FROM t ORDER BY id", []);
    CheckEqual(rows.length, 2);
    CheckEqual(rows[0].id, 1);
    CheckEqual(rows[0].name, "gr\u00fc\u00dfe");
    CheckEqual(rows[0].data.ToArray(), [0xCA, 0xFE, 0x00, 0x01]);
    CheckEqual(rows[0].score, 2.5);
    CheckEqual(rows[1].data, null);
    theirs.Close();

    // Every character of a text arrives, also after a zero, from UTF-8 and UTF-16 files.
    ["texts-UTF-8.db", "texts-UTF-16le.db"].forEach(function (file) {
        var db = new SQLite(file);
        var texts = db.Exec("SELECT k, x FROM texts ORDER BY k", []);
        CheckEqual(texts[0].x, "😀!", file);
        CheckEqual(texts[1].x, "a\u0000b\u0000\u0000", file);
        db.Close();
    });

    var ours = new SQLite("ours.db");
    ours.Exec("CREATE TABLE v(k TEXT, x)");
    ours.Exec("BEGIN");
    ours.Exec("INSERT INTO v VALUES('int', 7)");
    ours.Exec("INSERT INTO v VALUES(?, ?)", ["real", 7]);
    ours.Exec("INSERT INTO v VALUES(?, ?)", ["text", "\u00e9t\u00e9 'quoted'"]);
    ours.Exec("INSERT INTO v VALUES(?, ?)", ["blob", new ByteArray([0, 255, 16])]);
    ours.Exec("INSERT INTO v VALUES(?, ?)", ["empty", new ByteArray()]);
    ours.Exec("INSERT INTO v VALUES(?, ?)", ["null", null]);
    // Zeros, a character beyond U+FFFF made of two escapes, and halves of a pair in the wrong
    // order reach the file as the UTF-8 that other programs read.
    ours.Exec("INSERT INTO v VALUES(?, ?)", ["zz zeros", "a\u0000b\u0000\u0000"]);
    ours.Exec("INSERT INTO v VALUES(?, ?)", ["zz pair", "\ud83d\ude00!"]);
    ours.Exec("INSERT INTO v VALUES(?, ?)", ["zz lone", "x\ude00\ud83dy"]);
    ours.Exec("COMMIT");
    ours.Close();
    Pass();
}
