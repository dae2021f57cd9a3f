// 100,000 inserts through Exec with a parameter array, in one transaction; prints the time.
function Setup() {
    var db = new SQLite(ARGS[1]);
    db.Exec("CREATE TABLE t(a, b, c)");
    var start = MsecTime();
    db.Exec("BEGIN");
    for (var i = 0; i < 100000; i++) db.Exec("INSERT INTO t VALUES(?, ?, ?)", [i, "name " + i, 0.5 * i]);
    db.Exec("COMMIT");
    Println("MILLISECONDS " + (MsecTime() - start));
    db.Close();
    Stop();
}

function Loop() {}
