// Boot script: names for the numbers that the native functions take and give, key codes taken
// apart, and loading further scripts.

// Scan codes as they arrive in the high byte of an Input() event's key, in their numeric order
// from 1 on.
var KEY = (function () {
    var names = [
        "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
        "S", "T", "U", "V", "W", "X", "Y", "Z",
        "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
        "0_PAD", "1_PAD", "2_PAD", "3_PAD", "4_PAD", "5_PAD", "6_PAD", "7_PAD", "8_PAD", "9_PAD",
        "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
        "ESC", "TILDE", "MINUS", "EQUALS", "BACKSPACE", "TAB", "OPENBRACE", "CLOSEBRACE",
        "ENTER", "COLON", "QUOTE", "BACKSLASH", "BACKSLASH2", "COMMA", "STOP", "SLASH", "SPACE",
        "INSERT", "DEL", "HOME", "END", "PGUP", "PGDN", "LEFT", "RIGHT", "UP", "DOWN",
        "SLASH_PAD", "ASTERISK", "MINUS_PAD", "PLUS_PAD", "DEL_PAD", "ENTER_PAD", "PRTSCR",
        "PAUSE", "ABNT_C1", "YEN", "KANA", "CONVERT", "NOCONVERT", "AT", "CIRCUMFLEX", "COLON2",
        "KANJI", "EQUALS_PAD", "BACKQUOTE", "SEMICOLON", "COMMAND", "UNKNOWN1", "UNKNOWN2",
        "UNKNOWN3", "UNKNOWN4", "UNKNOWN5", "UNKNOWN6", "UNKNOWN7", "UNKNOWN8", "LSHIFT",
        "RSHIFT", "LCONTROL", "RCONTROL", "ALT", "ALTGR", "LWIN", "RWIN", "MENU", "SCRLOCK",
        "NUMLOCK", "CAPSLOCK"
    ];
    var codes = {};
    for (var i = 0; i < names.length; i++) {
        codes["KEY_" + names[i]] = i + 1;
    }
    return { Code: codes };
})();

// Bits of an Input() event's buttons.
var MOUSE = { Buttons: { LEFT: 1, RIGHT: 2, MIDDLE: 4 } };
// Cursors for MouseSetCursorMode().
var MOUSE_CURSOR = { NONE: 0, ALLEGRO: 1, ARROW: 2, BUSY: 3, QUESTION: 4, EDIT: 5 };

// Drivers that System() takes away while its command runs.
var SYSTEM = { MOUSE: 1, SOUND: 2, JOYSTICK: 4, KEYBOARD: 8, TIMER: 16, ALL: 31 };

// The character code of the first character of a text.
function CharCode(text) {
    return String(text).charCodeAt(0);
}

// True when an Input() event's key carries the character `text`.
function CompareKey(key, text) {
    return (key & 0xFF) === CharCode(text);
}

// The scan code of an Input() event's key.
function ScanCode(key) {
    return (key >> 8) & 0xFF;
}

// Runs another script: a file, a ZIP entry ("archive=path"), or a script of the boot archive
// when no such file exists. The functions and variables that it declares at the start of a line
// become globals; a variable stays one binding, read and written through the global.
function Include(name) {
    var text;
    var at = name.indexOf("=");
    if (at >= 0) {
        text = ReadZIP(name.substring(0, at), name.substring(at + 1));
    } else if (FileExists(name)) {
        text = Read(name);
    } else {
        var boot = String(JSBOOTPATH);
        var split = boot.indexOf("=");
        try {
            text = split >= 0 ? ReadZIP(boot.substring(0, split), boot.substring(split + 1) + name)
                              : Read(boot + name);
        } catch (e) {
            throw new Error("Include: neither '" + name + "' nor '" + boot + name + "' exists");
        }
    }
    var declared = /^(function|var)\s+([A-Za-z_$][\w$]*)/gm;
    var exports = "";
    var match;
    while ((match = declared.exec(text)) !== null) {
        var id = match[2];
        if (match[1] === "function") {
            exports += "global." + id + " = " + id + ";";
        } else {
            exports += "Object.defineProperty(global, '" + id + "', {configurable: true, " +
                       "enumerable: true, get: function () { return " + id + "; }, " +
                       "set: function (v) { " + id + " = v; }});";
        }
    }
    NamedFunction("", text + "\n" + exports, name)();
}
