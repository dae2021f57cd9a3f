// Drawing, bitmaps and savers on a 24-bit screen of 640 x 480.
// program: linux
// flags: -b 24
// fixture: depth_checks.js
Include("check.js");
Include("depth_checks.js");

function Setup() {
    DepthChecks(24, 640, 480, 0xFFFF0000, 0);
    Pass();
}
