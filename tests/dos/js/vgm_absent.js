// Without an FM chip VgmLoad refuses, before it reads the file.
// program: dos
// flags: -f
// fixture: no-opl2/PC.CFG
Include("check.js");

CheckThrows(function () { VgmLoad("nothing.vgm"); }, "OPL2 not detected!");
VgmStop();
function Setup() { Pass(); }
