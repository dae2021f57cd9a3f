// Frames: Loop() is looked up by name every frame, a frame rate is measured, and
// garbage made in every frame is collected.
Include("check.js");
var frames = 0;
function Setup() { SetFramerate(50); }
function Loop() {
    frames++;
    var junk = [];
    for (var i = 0; i < 200; i++) junk.push({ i: i });
    if (frames == 5) {
        global.Loop = function () {
            frames++;
            if (frames == 10) {
                var fps = GetFramerate();
                Check(fps > 0 && fps <= 1000, "measured frame rate " + fps);
                Check(MsecTime() >= 0, "counter");
                Pass();
            }
        };
    }
}
