// The small screen: 320 x 240 at 16 bits.
// program: linux
// flags: -w 320 -b 16
// fixture: depth_checks.js
Include("check.js");
Include("depth_checks.js");

function Setup() {
    DepthChecks(16, 320, 240, 0xF800, 4);
    Pass();
}
