// Plug-in modules: loading, listing, the exported names and every way a load can fail.
// program: dos
// expect: ^>>> _rewind: undefined symbol in dynamic module$
// expect: ^>>> _ftello: undefined symbol in dynamic module$
Include("check.js");

// Loaded by the top-level code: started at once.
LoadLibrary("counter");
CheckEqual(CounterInits(), 1, "started by LoadLibrary");

function Setup() {
    CheckEqual(GetLoadedLibraries(), ["counter"]);
    LoadLibrary("counter");
    CheckEqual(CounterInits(), 1, "a second load starts nothing");
    CheckEqual(CounterWidth(), 640, "the module reads the settings record");
    CheckEqual(CounterJoin("a", "b"), "a+b", "the module uses the runtime library");

    LoadLibrary("adder");
    CheckEqual(AdderTotal(10), 11, "the later module calls the earlier one");
    CheckEqual(GetLoadedLibraries(), ["adder", "counter"], "newest first");

    var failures = [
        [function () { LoadLibrary(5); }, "library name string expected"],
        [function () { LoadLibrary(); }, "library name string expected"],
        [function () { LoadLibrary("missing"); }, "missing: Error loading missing.dxe: "],
        [function () { LoadLibrary("rewinder"); }, "rewinder: Error loading rewinder.dxe: "],
        [function () { LoadLibrary("noinit"); }, "noinit: Error resolving _init_noinit: "],
        [function () { LoadLibrary("COUNTER"); }, "COUNTER: Error resolving _init_COUNTER: "],
        [function () { LoadLibrary("damaged"); }, "damaged: Error loading damaged.dxe: "],
        [function () { LoadLibrary("text"); }, "text: Error loading text.dxe: "],
        [function () { LoadLibrary(new Array(2011).join("x")); }, "Can't build DXE file name: "]
    ];
    var damaged = new File("damaged.dxe", "wb");
    var f = new File("counter.dxe", "rb");
    damaged.WriteBytes(f.ReadBytes(600));
    f.Close();
    damaged.Close();
    var text = new File("text.dxe", "wb");
    text.WriteString("not a module");
    text.Close();
    failures.forEach(function (c) { CheckThrows(c[0], c[1]); });
    Check(typeof REWOUND === "undefined", "the module with unknown imports never ran");
    CheckEqual(GetLoadedLibraries(), ["adder", "counter"], "failed loads are not listed");

    // Names near the buffer's end: 2009 characters fit "%s.dxe" but not "_init_%s".
    CheckThrows(function () { LoadLibrary(new Array(2010).join("y")); }, "Error loading");
    Pass();
}
