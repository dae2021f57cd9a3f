// Option s: no digital sound, while samples still load.
// flags: -s
// fixture: media
Include("check.js");

function Setup() {
    CheckEqual(SOUND_AVAILABLE.valueOf(), false);
    Check(SOUND_AVAILABLE, "an object is true as a condition");
    var s = new Sample("media/tone8.wav");
    CheckEqual(s.Play(255, 128, false), null, "no voice");
    s.Stop();
    CheckEqual(VoiceGetPosition(0), -1);
    Pass();
}
