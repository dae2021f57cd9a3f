// Kaxo's half of sqlite_sharing.sh: writes while the sqlite3 command holds a write transaction
// on the same file, and holds one while the command writes.
Include("check.js");

var FILE_NAME = "shared.db";

// The sqlite3 command that the test keeps running runs `sql` in its open session.
function Tool(sql) {
    CheckEqual(System("./tool \"" + sql + "\""), 0, "the sqlite3 command ran " + sql);
}

// The script waits in vain for a transaction that outlasts its patience, and is told so on
// both paths; the other side's commit still succeeds.
function LockedOut(db) {
    // Read once: the connection knows the file's tables, so the statements compile.
    CheckEqual(db.Exec("SELECT count(*) AS n FROM t", [])[0].n, 0);
    Tool("BEGIN EXCLUSIVE; INSERT INTO t VALUES('tool', 1);");
    CheckThrows(function () { db.Exec("INSERT INTO t VALUES(?, ?)", ["script", 1]); },
                "Can't execute statement (5): database is locked\n", "prepared");
    CheckThrows(function () { db.Exec("INSERT INTO t VALUES('script', 1)"); },
                "SQL error: database is locked\n", "plain");
    // A connection that has not read the file yet cannot compile the statement either.
    var fresh = new SQLite(FILE_NAME);
    CheckThrows(function () { fresh.Exec("INSERT INTO t VALUES(?, ?)", ["script", 1]); },
                "(5): database is locked\n", "a new connection");
    fresh.Close();
    Tool("COMMIT;");
}

// The script waits for a transaction that ends a moment later, then writes.
function WaitsForTheOther(db) {
    Tool("BEGIN EXCLUSIVE; INSERT INTO t VALUES('tool', 2);");
    var start = Date.now();
    System("(sleep 0.3; ./tool 'COMMIT;') >/dev/null 2>&1 &");
    db.Exec("INSERT INTO t VALUES(?, ?)", ["script", 2]);
    Check(Date.now() - start >= 300, "the insert waited for the other's commit");
}

function Wait(file) {
    for (var i = 0; i < 600 && !FileExists(file); ++i) Sleep(50);
    Check(FileExists(file), file);
}

function Contents(file) {
    var f = new File(file, FILE.READ);
    var text = f.ReadLine();
    f.Close();
    return text === null ? "" : text.trim();
}

// The script holds a write transaction: a writer that does not wait is refused, one that waits
// writes once the script has committed.
function HoldsTheFile(db) {
    db.Exec("BEGIN IMMEDIATE");
    db.Exec("INSERT INTO t VALUES(?, ?)", ["script", 3]);
    var refused = System("sqlite3 -batch " + FILE_NAME +
                         " \"INSERT INTO t VALUES('tool', 3)\" 2>refused.err");
    Check(refused !== 0, "the sqlite3 command that does not wait is refused");
    Check(Contents("refused.err").indexOf("database is locked") >= 0, Contents("refused.err"));
    System("(sqlite3 -batch -cmd '.timeout 30000' " + FILE_NAME +
           " \"INSERT INTO t VALUES('tool', 4)\"; echo $? >waited.part; mv waited.part waited.status) >waited.out 2>&1 &");
    Sleep(200);
    db.Exec("COMMIT");
    Wait("waited.status");
    CheckEqual(Contents("waited.status"), "0", "the sqlite3 command that waits writes");
}

function Setup() {
    var db = new SQLite(FILE_NAME);
    LockedOut(db);
    WaitsForTheOther(db);
    HoldsTheFile(db);
    var rows = db.Exec("SELECT who || ' ' || n AS row FROM t ORDER BY who, n", []);
    CheckEqual(rows.map(function (r) { return r.row; }),
               ["script 2", "script 3", "tool 1", "tool 2", "tool 4"]);
    db.Close();
    Pass();
}
