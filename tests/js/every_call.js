// Every registered function, constructor and method, called with missing arguments, wrong kinds,
// NaN, negative and huge numbers, a wrong `this`, a closed object and an argument whose
// conversion throws: each may throw, none may crash. Calls whose job is to wait, run a command or
// reach another host are left out.
// fixture: media
// fixture: sample.ini
// fixture: gif
// fixture: ogg
Include("check.js");

// Not called: they wait, run commands, reach other hosts or end the run early.
var LEFT_OUT = {
    System: 1, Sleep: 1, Stop: 1, Resolve: 1, ResolveIp: 1, WattSocket: 1, DoRequest: 1,
    WaitInput: 1, WaitFlush: 1, glInit: 1, Include: 1, FlushLog: 1, SetExitKey: 1,
    Accept: 1, Connect: 1, Listen: 1, Udp: 1, RmDir: 1, RmFile: 1, Rename: 1, MakeDir: 1,
    JoystickCalibrate: 1, JoystickCalibrateName: 1, SoundStartInput: 1,
    // They change the exit report by design: the statistics become the last error, the text
    // comes before "Kaxo OK".
    Gc: 1, SetExitMessage: 1
};

function Throws() {}
Throws.prototype.valueOf = function () { throw new Error("valueOf refused"); };
Throws.prototype.toString = function () { throw new Error("toString refused"); };

var HUGE = 1e300;
var ARGUMENT_SETS = [
    [],
    [undefined, undefined, undefined, undefined],
    [null, null, null],
    [NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN],
    [-1, -1, -1, -1, -1, -1, -1, -1],
    [-2147483649, -70000, -70000, -70000],
    [HUGE, HUGE, HUGE, HUGE, HUGE, HUGE],
    [65536, 65536, 65536, 65536, 65536],
    ["scratch", "x", "y", "z"],
    [{}, {}, {}],
    [[], [1, 2], [NaN, -1, HUGE]],
    [true, false, true],
    [new Throws(), new Throws(), new Throws(), new Throws()],
    [0, new Throws(), 0, new Throws()],
    ["scratch.txt", "w", new Throws()],
];

// Arguments that make a working instance of each class, tried in order.
var MAKERS = {
    ByteArray: [[], ["text"]],
    IntArray: [[], [[1, 2, 3]]],
    DoubleArray: [[], [[1.5, 2.5]]],
    File: [["scratch.txt", "w"]],
    Zip: [["scratch.zip", "w"]],
    IniFile: [["sample.ini"]],
    Bitmap: [[16, 16], ["media/known.bmp"]],
    Font: [[]],
    Sample: [["media/tone8.wav"]],
    Midi: [["media/tune.mid"]],
    SQLite: [["scratch.db"]],
    Curl: [[]],
    Neural: [[2, 1, 2, 1]],
    PDFGen: [[595, 842]],
    GIFAnim: [["gif/anim.gif"]],
    Ogg: [["ogg/tone.ogg"]],
    MPEG1: [["media/tiny.mpg"]],
};

var calls = 0;

function attempt(fn, self, args) {
    calls++;
    try {
        fn.apply(self, args);
    } catch (e) {
        // Throwing is allowed; crashing is not.
    }
}

function isClass(name, fn) {
    return fn.prototype && Object.getOwnPropertyNames(fn.prototype).length > 1;
}

function make(name, ctor) {
    var tries = MAKERS[name] || [[]];
    for (var i = 0; i < tries.length; i++) {
        try {
            var args = tries[i];
            switch (args.length) {
            case 0: return new ctor();
            case 1: return new ctor(args[0]);
            case 2: return new ctor(args[0], args[1]);
            default: return new ctor(args[0], args[1], args[2], args[3]);
            }
        } catch (e) {
        }
    }
    return null;
}

function methodsOf(ctor) {
    return Object.getOwnPropertyNames(ctor.prototype).filter(function (m) {
        return m !== "constructor" && typeof ctor.prototype[m] === "function" && !LEFT_OUT[m];
    });
}

function exerciseClass(name, ctor, others) {
    ARGUMENT_SETS.forEach(function (args) {
        attempt(function () {
            switch (args.length) {
            case 0: return new ctor();
            case 1: return new ctor(args[0]);
            case 2: return new ctor(args[0], args[1]);
            case 3: return new ctor(args[0], args[1], args[2]);
            default: return new ctor(args[0], args[1], args[2], args[3]);
            }
        }, null, []);
    });
    var methods = methodsOf(ctor);
    methods.forEach(function (m) {
        var f = ctor.prototype[m];
        attempt(f, {}, []);
        attempt(f, undefined, []);
        others.forEach(function (other) { attempt(f, other, [0, 0]); });
        ARGUMENT_SETS.forEach(function (args) {
            var target = make(name, ctor);
            if (target) attempt(f, target, args);
        });
    });
    // A closed object: every method after Close().
    var closed = make(name, ctor);
    if (closed && typeof closed.Close === "function") {
        attempt(closed.Close, closed, []);
        methods.forEach(function (m) {
            ARGUMENT_SETS.slice(0, 6).forEach(function (args) { attempt(closed[m], closed, args); });
        });
    }
    // A conversion that closes the object while a method is on its way.
    var victim = make(name, ctor);
    if (victim && typeof victim.Close === "function") {
        var closer = { valueOf: function () { victim.Close(); return 1; },
                       toString: function () { victim.Close(); return "x"; } };
        methods.forEach(function (m) { attempt(victim[m], victim, [closer, closer, closer, closer]); });
    }
}

function Setup() {
    var names = Object.getOwnPropertyNames(global).filter(function (n) {
        return typeof global[n] === "function" && !LEFT_OUT[n] && n !== "Setup" && n !== "Loop" &&
               n !== "Fail" && n !== "Check" && n !== "CheckEqual" && n !== "CheckThrows" &&
               n !== "Pass" && n !== "Show" && n !== "Throws" && n !== "attempt" &&
               n !== "isClass" && n !== "make" && n !== "methodsOf" && n !== "exerciseClass" &&
               /^[A-Z]|^gl|^fx/.test(n) && !/^(Object|Function|Array|String|Boolean|Number|Date|RegExp|Error|EvalError|RangeError|ReferenceError|SyntaxError|TypeError|URIError|JSON|Math)$/.test(n);
    });
    var classes = names.filter(function (n) { return isClass(n, global[n]); });
    var others = classes.map(function (n) { return make(n, global[n]); }).filter(function (o) { return o; });
    names.forEach(function (n) {
        if (classes.indexOf(n) >= 0) {
            exerciseClass(n, global[n], others);
        } else {
            ARGUMENT_SETS.forEach(function (args) { attempt(global[n], null, args); });
        }
    });
    // Drawing goes back to the screen, wherever the calls left it.
    if (typeof SetRenderBitmap === "function") SetRenderBitmap(null);
    Check(calls > 1000, "only " + calls + " calls made");
    Println("calls made: " + calls + " over " + names.length + " names and " + classes.length +
            " classes");
    Pass();
}
