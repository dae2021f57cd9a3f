// Checks for tests that run as scripts in the real program. A failed check throws, so the run
// ends with "Kaxo ERROR"; Pass() prints the end mark that the runner looks for.

function Fail(message) {
    throw new Error("check failed: " + message);
}

function Check(condition, message) {
    if (!condition) Fail(message || "condition");
}

function Show(value) {
    if (typeof value === "string") return JSON.stringify(value);
    if (value instanceof Array) return "[" + value.map(Show).join(", ") + "]";
    return String(value);
}

function CheckEqual(actual, expected, message) {
    var same = actual === expected;
    if (actual instanceof Array && expected instanceof Array) same = Show(actual) === Show(expected);
    if (!same) Fail((message ? message + ": " : "") + "got " + Show(actual) + ", want " + Show(expected));
}

// `body` must throw an error whose text contains `text`.
function CheckThrows(body, text, message) {
    try {
        body();
    } catch (e) {
        var got = String(e && e.message !== undefined ? e.message : e);
        if (text !== undefined && got.indexOf(text) < 0)
            Fail((message ? message + ": " : "") + "threw " + Show(got) + ", want " + Show(text));
        return;
    }
    Fail((message ? message + ": " : "") + "did not throw " + Show(text));
}

// The descriptors that the program has open (Linux).
function OpenDescriptors() {
    return List("/proc/self/fd").length;
}

// The program's resident memory in KiB (Linux).
function ResidentKiB() {
    var status = new File("/proc/self/status", FILE.READ);
    var kib = -1;
    for (var line = status.ReadLine(); line !== null; line = status.ReadLine()) {
        var m = /^VmRSS:\s+(\d+) kB/.exec(line);
        if (m) kib = +m[1];
    }
    status.Close();
    return kib;
}

// Ends the run once the current frame is done and marks the test as complete.
function Pass() {
    Println("TEST END");
    Stop();
}

// Tests that check everything in Setup() need no Loop() of their own.
if (!global.Loop) global.Loop = function () {};
