// A driver that finds no card: fxInit cannot open the screen.
// program: dos
// dist: GLIDE3X.DXE
// env: KAXO_GLIDE_BOARDS=0
// expect: ^>>> 3dfx cards detected: 0$
Include("check.js");

CheckThrows(function () { fxInit(); }, "Can't initialize GLIDE3.");
fxShutdown();

function Setup() { Pass(); }
