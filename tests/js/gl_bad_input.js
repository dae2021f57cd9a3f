// Every GL function with no arguments and with wrong kinds of arguments, before glInit, with a
// program: linux
// window and after glShutdown: each either throws one of the binding's messages or does nothing
// harmful (the sanitizers watch memory).
Include("check.js");

var MESSAGES = [
    "Array must contain at least ", "parameter must be an array of at least ", "Array expected",
    "unkown pixel map: ", "Number of textures must be >=1", "parameter must be a bitmap",
    "parameter must be an bitmap", "one dimension of the bitmap must be 1", "GL state error ",
    "width and height must be >=1", "Image array must have at least ", "Out of memory",
    "MARK" // a valueOf that throws
];

function Repeat(value) {
    var list = [];
    for (var i = 0; i < 9; ++i) list.push(value);
    return list;
}

var THROWING = { valueOf: function () { throw new Error("MARK"); } };
var ARGUMENTS = [
    [], Repeat("text"), Repeat({}), Repeat(null), Repeat(undefined), Repeat([]), Repeat([1, 2]),
    Repeat(-1), Repeat(0), Repeat(1e10), Repeat(-1e10), Repeat(NaN), Repeat(Infinity),
    Repeat(0x7fffffff), Repeat(true), Repeat(THROWING), Repeat(function () {}),
    [1, 1, 0, 0, 0, 0, Repeat(255)], [0x0C70, Repeat(1)]
];

function Names() {
    var names = [];
    for (var g in global)
        if (/^glu?t?[A-Z]/.test(g) && typeof global[g] === "function" && g !== "glInit" &&
            g !== "glShutdown")
            names.push(g);
    CheckEqual(names.length, 139, "every function but the window's own two");
    return names;
}

function Known(text) {
    for (var i = 0; i < MESSAGES.length; ++i)
        if (text.indexOf(MESSAGES[i]) === 0) return true;
    return false;
}

function Phase(label, names) {
    var thrown = 0;
    for (var n = 0; n < names.length; ++n) {
        for (var a = 0; a < ARGUMENTS.length; ++a) {
            try {
                global[names[n]].apply(null, ARGUMENTS[a]);
            } catch (e) {
                ++thrown;
                Check(Known(String(e.message)),
                      label + ": " + names[n] + " with argument list " + a + " threw " + e.message);
            }
        }
        glEnd(); // whatever a call began
        glEndList();
    }
    Check(thrown > 0, label + ": the bad arguments were noticed");
}

function Setup() {
    var names = Names();
    Phase("before glInit", names);
    glInit();
    Phase("with a window", names);
    while (glGetError() !== GL.NO_ERROR) {}
    Check(typeof glGetString(GL.VERSION) === "string", "the context survived");
    glShutdown();
    Phase("after glShutdown", names);
    glShutdown();
    Pass();
}
