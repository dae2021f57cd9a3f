// MPEG1: properties, playing to the end, Rewind, Seek, streams without video, bad input and
// a closed object.
// fixture: mpeg1
// program: linux
// expect: ^>>> init_mpeg1$
Include("check.js");

var clip, audio, frames = 0, phase = "start";

function Near(actual, expected, tolerance, message) {
    Check(Math.abs(actual - expected) <= tolerance,
          message + ": got " + actual + ", want " + expected + " +- " + tolerance);
}

function Setup() {
    clip = new MPEG1("mpeg1/clip.mpg", true);
    CheckEqual(clip.filename, "mpeg1/clip.mpg");
    CheckEqual(clip.width, 48);
    CheckEqual(clip.height, 32);
    CheckEqual(clip.framerate, 25);
    CheckEqual(clip.samplerate, 32000);
    CheckEqual(clip.has_video, true);
    Check(clip.duration > 0.8 && clip.duration <= 1, "duration " + clip.duration);
    CheckEqual(clip.HasEnded(), false);
    CheckEqual(clip.CurrentTime(), 0);
    clip.width = 1;
    CheckEqual(clip.width, 48, "properties are read-only");
    CheckEqual(MPEG1.length, 2);
    CheckEqual(clip.Play.length, 2);

    audio = new MPEG1("mpeg1/audio.mpg", false);
    CheckEqual(audio.width, 0);
    CheckEqual(audio.height, 0);
    CheckEqual(audio.framerate, 0);
    CheckEqual(audio.samplerate, 32000);
    CheckEqual(audio.has_video, false);
    CheckEqual(audio.duration, -1);
    CheckThrows(function () { audio.Seek(0.1); }, "Seek failed", "no video to seek in");

    CheckThrows(function () { new MPEG1("mpeg1/missing.mpg"); }, "Could not open 'mpeg1/missing.mpg'");
    var bad = ["empty.mpg", "foreign.mpg", "mpeg2.mpg", "bare.m1v"];
    for (var i = 0; i < bad.length; i++)
        CheckThrows(function () { new MPEG1("mpeg1/" + bad[i]); },
                    "MPEG1 header not found in 'mpeg1/" + bad[i] + "'", bad[i]);

    var closed = new MPEG1("mpeg1/clip.mpg");
    closed.Close();
    closed.Close();
    CheckThrows(function () { closed.Play(0, 0); }, "MPEG1 is closed");
    CheckThrows(function () { closed.Seek(0); }, "MPEG1 is closed");
    var converted = false;
    CheckThrows(function () { closed.Seek({ valueOf: function () { converted = true; return 0; } }); },
                "MPEG1 is closed");
    CheckEqual(converted, false, "Seek checks for a closed object before it converts its argument");
    CheckThrows(function () { closed.HasEnded(); }, "MPEG1 is closed");
    CheckThrows(function () { closed.Rewind(); }, "MPEG1 is closed");
    CheckThrows(function () { closed.CurrentTime(); }, "MPEG1 is closed");

    clip.Play(0, 0); // starts the clock only
    CheckEqual(clip.CurrentTime(), 0, "the first Play only starts the clock");
    audio.Play(0, 0);
}

function Loop() {
    frames++;
    Check(frames < 300, "the clip ended in time (" + phase + ")");
    if (phase === "start") {
        clip.Play(0, 0);
        audio.Play(0, 0);
        if (!clip.HasEnded()) return;
        Near(clip.CurrentTime(), 1, 0.1, "time at the end");
        var end = clip.CurrentTime();
        clip.Play(0, 0);
        CheckEqual(clip.CurrentTime(), end, "the clock stops at the end");
        clip.Rewind();
        CheckEqual(clip.HasEnded(), false, "Rewind clears the end");
        CheckEqual(clip.CurrentTime(), 0, "Rewind goes back to 0");
        clip.Play(0, 0);
        CheckEqual(clip.CurrentTime(), 0, "after Rewind the first Play only starts the clock");
        phase = "again";
    } else if (phase === "again") {
        clip.Play(-1, 0); // drawn outside the render target
        Check(clip.CurrentTime() > 0, "plays again after Rewind");
        clip.Seek(0.5);
        Near(clip.CurrentTime(), 0.52, 1e-9, "exact seek lands on the next picture");
        clip.Seek(-3);
        CheckEqual(clip.CurrentTime(), 0, "a negative time seeks to the start");
        clip.Seek(1000);
        Near(clip.CurrentTime(), clip.duration, 0.05, "a time beyond the end seeks to the end");
        CheckEqual(clip.HasEnded(), false);
        phase = "audio";
    } else if (phase === "audio") {
        audio.Play(0, 0);
        if (!audio.HasEnded()) return;
        Near(audio.CurrentTime(), 0.5, 0.1, "audio-only stream plays by the clock");
        clip.Close();
        audio.Close();
        Pass();
    }
}
