// FLIC playback: the frame clock, looping, the end, closing and files that are not animations.
// fixture: media
Include("check.js");

var seen = [], frames = 0, phase = 0;

function Setup() {
    FlicOpen("media/wave.flc");
    CheckEqual([FLIC_WIDTH.valueOf(), FLIC_HEIGHT.valueOf()], [16, 8], "size");
    CheckThrows(function () { FlicOpen("media/nope.flc"); }, "Could not open FLC/FLI media/nope.flc");
    CheckEqual(FLIC_WIDTH.valueOf(), 16, "the size stays after a failure");
    CheckThrows(function () { FlicOpen("media/cut.flc"); }, "Could not open FLC/FLI media/cut.flc");
    CheckThrows(function () { FlicOpen("media/known.png"); }, "Could not open FLC/FLI");
    CheckThrows(function () { FlicOpen("media/empty.flc"); }, "Could not open FLC/FLI media/empty.flc");
    CheckThrows(function () { FlicOpen("media/media.zip=wave.flc"); }, "Could not open FLC/FLI");
    CheckEqual(FlicPlay(0, 0, true), undefined, "nothing open after the failures");
    FlicOpen("media/wave.flc");
    SetFramerate(200);
}

function Loop() {
    ++frames;
    var r = FlicPlay(10, 10, phase == 0);
    if (r !== undefined) seen.push(r);
    if (phase == 0 && seen.length >= 5) {
        // Looping: frames 1, 2, 3 wrap around; some calls came too early and gave undefined.
        Check(frames > seen.length, "calls between due frames give nothing");
        Check(GetPixel(10, 10) != GetPixel(0, 0) || GetPixel(11, 10) != GetPixel(0, 0), "a frame drawn");
        phase = 1;
        seen = [];
    } else if (phase == 1 && seen.indexOf(-1) >= 0) {
        CheckEqual(seen[seen.length - 1], -1, "the end of a non-looping animation");
        FlicClose();
        phase = 2;
        frames = 0;
    } else if (phase == 2) {
        CheckEqual(r, undefined, "closed");
        if (frames == 10) Pass();
    }
    if (frames > 1000) Fail("the animation never ended");
}
