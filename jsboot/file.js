// Boot script: names for the modes of File and Zip, and file-name helpers.

var FILE = { READ: "rb", WRITE: "wb", APPEND: "ab" };
var ZIPFILE = { READ: "r", WRITE: "w", APPEND: "a", DELETE: "d" };

// The archive part of a ZIP entry name ("game.zip=main.js" gives "game.zip"), or null.
function ZipPrefix(name) {
    var at = name.indexOf("=");
    return at >= 0 ? name.substring(0, at) : null;
}
