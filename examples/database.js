// A high-score table in an SQLite file: creates it, adds this run's scores in one
// transaction, and prints the best ten. Run it twice and the table grows.
// Run: ./run -r examples/database.js   (then: sqlite3 <the file it names> "SELECT * FROM scores")
// The files it makes go where OutputPath() says.
Include(ARGS[0].replace(/[^\/\\]*$/, "") + "lib/output.js");
var NAMES = ["ada", "brian", "grace", "ken", "linus", "margaret"];

function Setup() {
    var file = OutputPath("scores.db");
    var db = new SQLite(file);
    db.Exec("CREATE TABLE IF NOT EXISTS scores(name TEXT, points INTEGER, at TEXT)");

    // The interpreter's random numbers repeat from run to run; the table's size varies them.
    var before = db.Exec("SELECT count(*) AS n FROM scores", [])[0].n;
    db.Exec("BEGIN");
    for (var i = 0; i < NAMES.length; i++) {
        var points = Math.floor(Math.random() * 1000 + before * 137) % 1000;
        db.Exec("INSERT INTO scores VALUES(?, ?, datetime('now'))", [NAMES[i], points]);
    }
    db.Exec("COMMIT");

    // With a parameter array the values come typed; without, every value is text.
    var best = db.Exec("SELECT name, points FROM scores ORDER BY points DESC LIMIT ?", [10]);
    Println("The best ten:");
    best.forEach(function (row, place) {
        Println((place + 1) + ". " + row.name + " " + row.points);
    });
    var count = db.Exec("SELECT count(*) AS n FROM scores")[0].n;
    Println(count + " scores in " + file);
    db.Close();
    Stop();
}

function Loop() {}
