// Global functions and constants: conversions, file system, environment and timing.
// params: one two
// expect: ^a 1b$
// expect: ^bye$
Include("check.js");

// The two programs differ in their version, their drives and their module loader.
var linux = LINUX.valueOf();

function Setup() {
    Check(typeof global === "object" && global.Setup === Setup, "global is the global object");
    CheckEqual(String(KAXO_VERSION), linux ? "V1.12" : "V1.11");
    Check(KAXO_VERSION instanceof String, "constants are objects");
    Check(LINUX instanceof Boolean, "LINUX");
    CheckEqual(ARGS, ["test.js", "one", "two"], "ARGS from the script name on");
    CheckEqual(String(KAXO_ENCODING), "UTF8");
    CheckEqual(String(JSBOOT_ZIP), "JSBOOT.ZIP");
    Check(MOUSE_AVAILABLE instanceof Boolean, "MOUSE_AVAILABLE");

    Print("a", 1);
    Println("b");

    CheckEqual(StringToBytes("\u00e9"), [-61, -87]);
    CheckEqual(BytesToString([72, 256, 105]), "H", "0 ends the text");
    CheckThrows(function () { BytesToString("x"); }, "Array expected");
    CheckEqual(ToUTF8(42), 42, "no conversion needed");
    CheckEqual(FromUTF8("\u00e9"), "\u00e9");

    CheckThrows(function () { Include("missing.js"); },
                "Include: neither 'missing.js' nor '" + JSBOOTPATH + "missing.js' exists");

    var adder = NamedFunction("a, b", "return a + b", "adder");
    CheckEqual(adder(2, 3), 5);
    var broken = NamedFunction("", "\nnull.x;", "broken");
    CheckThrows(broken, "", "runtime error");
    CheckThrows(function () { NamedFunction("", "(", "syntax"); }, "syntax:");
    // The parameter text may hold comments and line ends, as for the Function constructor,
    // and the body's lines stay its own.
    var commented = NamedFunction("a /* the first */,\n b // the second", "return a + b");
    CheckEqual(commented(2, 3), 5, "comments in the parameter text");
    CheckThrows(function () { NamedFunction("a,\n b", "\n)", "lines"); }, "lines:2:",
                "the body's line numbers");
    // Neither text can end the other or the function: what would run or come back from
    // outside the wrapper is refused with the interpreter's syntax error, before anything runs.
    var ran = 0;
    global.Escaped = function () { ++ran; };
    [["", "return 1}, Escaped(), function(){", "the body runs code"],
     ["", "return 1}, function(){", "the body returns another function"],
     ["a){}, Escaped(), (function(b", "", "the parameters run code"],
     ["a /* ) */){}, Escaped(), function(b", "return b", "the parameters close the list"],
     ["a = Escaped()", "return a", "a default value"]].forEach(function (c) {
        try {
            NamedFunction(c[0], c[1], "escape");
        } catch (e) {
            Check(e instanceof SyntaxError, c[2] + ": " + e);
            CheckEqual(String(e.message).indexOf("escape:1:"), 0, c[2] + ": " + e.message);
            return;
        }
        Fail(c[2] + ": accepted");
    });
    CheckEqual(ran, 0, "code outside the function ran");
    var braces = NamedFunction("", "return '}' + /[}]/.source + \"{\"; // }", "braces");
    CheckEqual(braces(), "}[}]{", "braces in strings, patterns and comments");

    CheckEqual(GetEnv("KAXO_TEST_VALUE"), null);
    Check(GetEnv("PATH") !== null, "PATH is set");

    var m = MemoryInfo();
    Check(m.total > 0 && m.remaining > 0 && m.remaining <= m.total, "memory info");
    CheckEqual(GetDrive(), linux ? null : 3, "the current drive");
    CheckEqual(GetLoadedLibraries(), []);

    MakeDir("d");
    Check(DirExists("d") && !DirExists("nothing"), "DirExists");
    CheckEqual(List("d").sort(), [".", ".."]);
    var w = new File("d/f.txt", "w");
    w.WriteBytes([65, 0, 66]);
    w.Close();
    Check(FileExists("d/f.txt"), "FileExists");
    CheckEqual(Read("d/f.txt"), "A", "Read ends at NUL");
    var st = Stat("d");
    Check(st.is_directory && !st.is_regular, "Stat of a directory");
    Check(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.000$/.test(st.mtime), "time format " + st.mtime);
    CheckEqual(Stat("d/f.txt").size, 3);
    CheckEqual(st.drive, linux ? "/" : "C:");
    Rename("d/f.txt", "d/g.txt");
    RmFile("d/g.txt");
    RmDir("d");
    CheckThrows(function () { RmDir("d"); }, "Could not delete directory: No such file");
    CheckThrows(function () { RmFile("d"); }, "Could not delete file: ");
    CheckThrows(function () { Rename("x", "y"); }, "Could not rename file: ");
    CheckThrows(function () { List("nothing"); }, "Cannot open dir 'nothing': ");
    CheckThrows(function () { Stat("nothing"); }, "Cannot stat 'nothing': ");
    CheckThrows(function () { Read("nothing"); }, "Can't read data from file 'nothing': ");
    CheckThrows(function () { Read("."); }, "Can't read data from file '.': ");

    CheckEqual(System("exit 3", 0), 3, "System returns the exit status");
    CheckEqual(System("kill -TERM $$", 0), 128 + 15, "a signal's status, as a shell gives it");
    var before = MsecTime();
    System("sleep 0.1", 16);
    Sleep(50);
    Check(MsecTime() > before, "the counter runs after System with the timer taken away");

    SetFramerate(60);
    SetExitMessage("bye"); // the report starts on a line of its own
    Pass();
}
