// Without GLIDE3X.DXE only a throwing fxInit exists, and the classes throw the same text.
// program: dos
// expect: ^>>> GLIDE3X.DXE missing, please run one of the V_x.BAT scripts
Include("check.js");

var missing = "GLIDE3X.DXE missing, please run one of the V_x.BAT scripts to get the driver " +
              "matching your hardware! All 3dfx functions are disabled!";
CheckThrows(function () { fxInit(); }, missing);
CheckEqual(typeof fxDrawTriangle, "undefined");
CheckEqual(typeof fxShutdown, "undefined");
CheckEqual(typeof FX_WIDTH, "undefined");
CheckThrows(function () { new FxState(); }, missing);
CheckThrows(function () { new TexInfo("a.3df"); }, missing);
// The names for the Glide numbers exist all the same.
CheckEqual(GR_PARAM_RGB, 0x20);

function Setup() { Pass(); }
