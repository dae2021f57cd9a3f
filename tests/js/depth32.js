// Drawing, bitmaps and savers on a 32-bit screen of 640 x 480.
// program: linux
// flags: -b 32
// fixture: depth_checks.js
Include("check.js");
Include("depth_checks.js");

function Setup() {
    DepthChecks(32, 640, 480, 0xFFFF0000, 0);
    Pass();
}
