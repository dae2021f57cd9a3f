// SQLite: both paths of Exec, the types of bound and returned values, and the messages.
// program: linux
// expect: ^>>> init_sqlite$
Include("check.js");

function Paths(db) {
    // Without a parameter array every value arrives as text; with one, typed.
    CheckEqual(db.Exec("SELECT 1 AS a")[0].a, "1", "plain path");
    var row = db.Exec("SELECT 1 AS a, 2.5 AS f, NULL AS n, 't' AS s", [])[0];
    CheckEqual(row.a, 1, "integer");
    CheckEqual(row.f, 2.5, "float");
    CheckEqual(row.n, null, "null");
    CheckEqual(row.s, "t", "text");
    CheckEqual(db.Exec("SELECT 1 AS x, 2 AS x", [])[0].x, 2, "the later column wins");
    CheckEqual(db.Exec("SELECT NULL AS n")[0].n, null, "NULL on the plain path");

    CheckEqual(db.Exec("CREATE TABLE t(id, v)").length, 0, "CREATE gives no rows");
    CheckEqual(db.Exec("INSERT INTO t VALUES(?, ?)", [1, "one"]).length, 0);
    // Two statements: with parameters only the first runs; without, both, into one array.
    db.Exec("INSERT INTO t VALUES(2, 'two'); INSERT INTO t VALUES(3, 'three')", []);
    CheckEqual(db.Exec("SELECT count(*) AS c FROM t", [])[0].c, 2);
    var both = db.Exec("SELECT id FROM t WHERE id = 1; SELECT v FROM t WHERE id = 2");
    CheckEqual(both.length, 2);
    CheckEqual(both[0].id, "1.0", "a bound number is a REAL");
    CheckEqual(both[1].v, "two");
    // Blanks compile to no statement.
    CheckEqual(db.Exec("  ", []).length, 0);
    // With empty-result callbacks on, a query without rows still gives no row.
    db.Exec("PRAGMA empty_result_callbacks = 1");
    CheckEqual(db.Exec("SELECT * FROM t WHERE id = 99").length, 0);
}

function Values(db) {
    db.Exec("CREATE TABLE v(k, x)");
    var blob = new ByteArray([0, 1, 2, 255, 0, 7]);
    var long = new Array(100001).join("q") + "\u00e9";
    var computed = "run " + Math.floor(MsecTime() / 1e9) + "-" + [1, 2].join("+");
    db.Exec("INSERT INTO v VALUES('blob', ?)", [blob]);
    db.Exec("INSERT INTO v VALUES('empty', ?)", [new ByteArray()]);
    db.Exec("INSERT INTO v VALUES('long', ?)", [long]);
    db.Exec("INSERT INTO v VALUES('computed', ?)", [computed]);
    db.Exec("INSERT INTO v VALUES('whole', ?)", [42]);
    db.Exec("INSERT INTO v VALUES('bool', ?)", [true]);
    db.Exec("INSERT INTO v VALUES('undef', ?)", [undefined]);
    db.Exec("INSERT INTO v VALUES('null', ?)", [null]);

    function get(k) { return db.Exec("SELECT x, typeof(x) AS type FROM v WHERE k = ?", [k])[0]; }
    CheckEqual(get("blob").x.ToArray(), [0, 1, 2, 255, 0, 7], "a BLOB comes back as its bytes");
    CheckEqual(get("empty").type, "blob", "an empty ByteArray is an empty BLOB");
    CheckEqual(get("empty").x.length, 0);
    CheckEqual(get("long").x, long, "a long string is stored exactly");
    CheckEqual(get("computed").x, computed, "a computed string is stored exactly");
    CheckEqual(get("whole").type, "real", "numbers are bound as doubles");
    CheckEqual(get("bool").type, "null", "a boolean stays unbound");
    CheckEqual(get("undef").type, "null", "undefined stays unbound");
    CheckEqual(get("null").type, "null");
    CheckEqual(db.Exec("SELECT x FROM v WHERE k = 'blob'")[0].x, "", "plain path: text up to the zero byte");

    // A later parameter's getter that grows an array bound before it: the statement sees the
    // bytes as they were bound, not the memory they used to lie in.
    var grown = new ByteArray([1, 2, 3, 4, 5, 6, 7, 8, 9]);
    var params = [grown, 0];
    Object.defineProperty(params, 1, { enumerable: true, get: function () {
        for (var i = 0; i < 100000; i++) grown.Push(0);
        return 1;
    } });
    var row = db.Exec("SELECT hex(?1) AS h, ?2 AS n", params)[0];
    CheckEqual(row.h, "010203040506070809", "a blob changed by a later getter");
    CheckEqual(row.n, 1);
}

function Rows(file) {
    var db = new SQLite(file);
    var n = db.Exec("SELECT count(*) AS n FROM t", [])[0].n;
    db.Close();
    return n;
}

// A property `name` of every object whose setter runs `body` while `run` runs.
function WithSetter(proto, name, body, run) {
    Object.defineProperty(proto, name, { configurable: true, set: body });
    try {
        run();
    } finally {
        delete proto[name];
    }
}

// Closing the database from inside a running Exec, from each kind of script code that Exec runs:
// the Exec stops with "Database was closed", runs nothing after the close, and the connection
// and its descriptor go once it returns.
function CloseWhileRunning() {
    var file = "closed.db";
    if (FileExists(file)) RmFile(file);
    var setup = new SQLite(file);
    setup.Exec("CREATE TABLE t(x); INSERT INTO t VALUES(1); INSERT INTO t VALUES(2)");
    setup.Close();
    var cases = [
        ["a parameter getter", function (db) {
            var params = [1];
            Object.defineProperty(params, 0, { get: function () { db.Close(); return 5; } });
            db.Exec("INSERT INTO t VALUES(?)", params);
        }],
        ["a parameter that is a hole", function (db) {
            var params = [3];
            params.length = 2;
            Object.defineProperty(Array.prototype, "1", { configurable: true,
                get: function () { db.Close(); return 5; } });
            try {
                db.Exec("INSERT INTO t VALUES(?1 + ?2)", params);
            } finally {
                delete Array.prototype[1];
            }
        }],
        ["a column setter, prepared", function (db) {
            WithSetter(Object.prototype, "x", function () { db.Close(); }, function () {
                db.Exec("SELECT x FROM t", []);
            });
        }],
        ["a column setter, plain", function (db) {
            WithSetter(Object.prototype, "x", function () { db.Close(); }, function () {
                db.Exec("SELECT x FROM t; INSERT INTO t VALUES(9)");
            });
        }],
    ];
    var before = OpenDescriptors();
    cases.forEach(function (c) {
        for (var i = 0; i < 20; i++) {
            var db = new SQLite(file);
            CheckThrows(function () { c[1](db); }, "Database was closed", c[0]);
            CheckThrows(function () { db.Exec("SELECT 1"); }, "Database was closed", c[0]);
            db.Close();
        }
        CheckEqual(OpenDescriptors(), before, "descriptors after closing from " + c[0]);
        CheckEqual(Rows(file), 2, "nothing ran after closing from " + c[0]);
    });
    // A connection made afterwards runs text of two statements.
    var db = new SQLite(file);
    CheckEqual(db.Exec("SELECT 1 AS a; SELECT 2 AS a").length, 2);
    db.Close();
    RmFile(file);
}

// A name is a file name, also one that would read as a URI with a query.
function NamesAreFiles() {
    var names = ["file:uri.db?mode=ro", "file:dot.db?vfs=unix-dotfile", "file:mem?mode=memory"];
    names.forEach(function (name) {
        if (FileExists(name)) RmFile(name);
        var db = new SQLite(name);
        db.Exec("CREATE TABLE n(x)");
        db.Exec("INSERT INTO n VALUES(?)", [name]);
        db.Close();
        Check(FileExists(name), "the file " + name);
        db = new SQLite(name);
        CheckEqual(db.Exec("SELECT x FROM n", [])[0].x, name);
        db.Close();
        RmFile(name);
    });
    ["uri.db", "dot.db", "dot.db.lock", "mem"].forEach(function (name) {
        Check(!FileExists(name), "no file " + name);
    });
}

function Failures(db) {
    CheckThrows(function () { db.Exec("SELEC 1", []); },
                "Can't prepare statment SELEC 1 (1): near \"SELEC\": syntax error\n");
    CheckThrows(function () { db.Exec("SELECT * FROM missing", []); }, "no such table: missing");
    CheckThrows(function () { db.Exec("SELEC 1"); }, "SQL error: near \"SELEC\": syntax error\n");
    CheckThrows(function () { db.Exec("SELECT ?", [1, 2]); }, "Can't bind parameter 2 (25): ");
    db.Exec("CREATE TABLE u(x UNIQUE)");
    db.Exec("INSERT INTO u VALUES(1)");
    CheckThrows(function () { db.Exec("INSERT INTO u VALUES(?)", [1]); },
                "Can't execute statement (19): UNIQUE constraint failed: u.x\n");
    // Rows made before a failing step are dropped with the result.
    CheckThrows(function () { db.Exec("SELECT CASE WHEN x > 0 THEN abs(-9223372036854775807 - 1) END FROM u", []); },
                "Can't execute statement (1): integer overflow");
    // The connection stays usable after each of these.
    CheckEqual(db.Exec("SELECT 7 AS s", [])[0].s, 7);
}

function Setup() {
    if (FileExists("test.db")) RmFile("test.db");
    var db = new SQLite("test.db");
    Paths(db);
    Values(db);
    Failures(db);
    CloseWhileRunning();
    NamesAreFiles();
    db.Close();
    db.Close();
    CheckThrows(function () { db.Exec("SELECT 1"); }, "Database was closed");

    CheckThrows(function () { new SQLite("no/such/folder/x.db"); },
                "Can't open database: unable to open database file\n");
    // A file that is no database opens, and every statement on it says what it is.
    var notdb = new SQLite("check.js");
    CheckThrows(function () { notdb.Exec("SELECT * FROM sqlite_master", []); },
                "(26): file is not a database\n");
    CheckThrows(function () { notdb.Exec("SELECT * FROM sqlite_master"); },
                "SQL error: file is not a database\n");
    notdb.Close();
    // A database left to the collector is closed by it.
    new SQLite("test.db").Exec("SELECT 1", []);
    Gc();
    Pass();
}
