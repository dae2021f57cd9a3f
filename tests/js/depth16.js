// Drawing, bitmaps and savers on a 16-bit screen of 640 x 480.
// program: linux
// flags: -b 16
// fixture: depth_checks.js
Include("check.js");
Include("depth_checks.js");

function Setup() {
    // At 16 bits a colour is the screen's own pixel value: red is 0xF800.
    DepthChecks(16, 640, 480, 0xF800, 4);
    Pass();
}
