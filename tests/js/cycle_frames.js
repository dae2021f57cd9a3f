// Frames: Loop() is looked up by name every frame, the rate is paced to the target, and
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
                Check(fps > 0 && fps <= 50, "paced frame rate " + fps);
                Check(MsecTime() >= 0, "counter");
                Pass();
            }
        };
    }
}
