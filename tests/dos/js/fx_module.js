// A plug-in module reaches the driver through the Glide names that the program exports.
// program: dos
// dist: GLIDE3X.DXE
// env: KAXO_GLIDE_JOURNAL=GLIDE.LOG
Include("check.js");

LoadLibrary("glideuser");
CheckEqual(GlideVendor(), "Kaxo stand-in");
CheckEqual(GlideBoards(), 1);
var calls = Read("GLIDE.LOG").split("\n");
CheckEqual(calls.slice(calls.length - 3), ["grGetString 0xa3", "grGet 0x0f 4", ""]);

function Setup() { Pass(); }
