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

    var ours = new SQLite("ours.db");
    ours.Exec("CREATE TABLE v(k TEXT, x)");
    ours.Exec("BEGIN");
    ours.Exec("INSERT INTO v VALUES('int', 7)");
    ours.Exec("INSERT INTO v VALUES(?, ?)", ["real", 7]);
    ours.Exec("INSERT INTO v VALUES(?, ?)", ["text", "\u00e9t\u00e9 'quoted'"]);
    ours.Exec("INSERT INTO v VALUES(?, ?)", ["blob", new ByteArray([0, 255, 16])]);
    ours.Exec("INSERT INTO v VALUES(?, ?)", ["empty", new ByteArray()]);
    ours.Exec("INSERT INTO v VALUES(?, ?)", ["null", null]);
    ours.Exec("COMMIT");
    ours.Close();
    Pass();
}
