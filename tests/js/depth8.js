// Drawing, bitmaps and savers on a 8-bit screen of 640 x 480.
// program: linux
// flags: -b 8
// fixture: depth_checks.js
Include("check.js");
Include("depth_checks.js");

function Setup() {
    // At 8 bits a colour is an index into the palette: 4 is red in the standard one.
    DepthChecks(8, 640, 480, 4, 3);
    Pass();
}
