// One file is one module: a load in other letters that fails opens the file that the right
// load then starts, and a module loaded after it binds to that started module. A folder named
// like a module is refused with the loader's message and the system's reason.
// program: dos
Include("check.js");

CheckThrows(function () { LoadLibrary("COUNTER"); }, "COUNTER: Error resolving _init_COUNTER: ");
LoadLibrary("counter");
LoadLibrary("adder");

function Setup() {
    CheckEqual(CounterInits(), 1);
    CheckEqual(AdderTotal(10), 11, "the later module calls the module that was started");
    MakeDir("dir.dxe");
    CheckThrows(function () { LoadLibrary("dir"); },
                "dir: Error loading dir.dxe: dir.dxe: Is a directory\n");
    CheckEqual(GetLoadedLibraries(), ["adder", "counter"]);
    Pass();
}
