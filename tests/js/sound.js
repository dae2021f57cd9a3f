// Samples from WAV and VOC files and ZIP entries, their properties and values, playing them,
// program: linux
// and the sound-input functions of a program without a recording driver.
// fixture: media
// expect: ^>>> Sound output: PCM\[
Include("check.js");

function Setup() {
    CheckEqual(typeof SOUND_AVAILABLE, "object", "a Boolean object");
    CheckEqual(SOUND_AVAILABLE.valueOf(), true);
    var mono = new Sample("media/tone8.wav");
    CheckEqual([mono.filename, mono.frequency, mono.bits, mono.stereo], ["media/tone8.wav", 11025, 8, false]);
    Check(Math.abs(mono.length - 2756) < 3, "a quarter of a second");
    var stereo = new Sample("media/media.zip=tone16.wav");
    CheckEqual([stereo.frequency, stereo.bits, stereo.stereo], [22050, 16, true], "stereo entry");
    var voc = new Sample("media/media.zip=tone.voc");
    CheckEqual(voc.bits, 8, "VOC entry");
    var d = Object.getOwnPropertyDescriptor(mono, "length");
    Check(!d.writable && !d.configurable, "read-only properties");

    // Values as stored: 8-bit samples around 128, 16-bit ones around 32768 (unsigned).
    var lo = 255, hi = 0;
    for (var i = 0; i < 100; i++) {
        var v = mono.Get(i);
        CheckEqual(v[0], v[1], "mono gives the value twice");
        lo = Math.min(lo, v[0]);
        hi = Math.max(hi, v[0]);
    }
    Check(lo < 116 && hi > 140 && lo > 90 && hi < 166, "a sine wave of an eighth of full scale around 128");
    var s = stereo.Get(1000);
    Check(s[0] > 0 && s[0] < 65536 && s[1] > 0, "16-bit values");
    CheckThrows(function () { mono.Get(mono.length); }, "Sample index " + mono.length + " out of range");
    CheckThrows(function () { mono.Get(-1); }, "Sample index -1 out of range, " + mono.length + " max.");

    var voice = mono.Play(255, 128, false);
    CheckEqual(typeof voice, "number", "a voice");
    Check(VoiceGetPosition(voice) >= -1, "its position");
    mono.Stop();
    CheckEqual(VoiceGetPosition(voice), -1, "stopped");
    CheckEqual(VoiceGetPosition(100000), -1, "no such voice");

    ["media/nope.wav", "media/known.png", "media/empty.wav", "media/short.wav", "media/short.voc",
     "media/media.zip=short.voc", "media/media.zip=tone8.mp3", "media/media.zip=nope.wav",
     "media/media.zip=known.png"].forEach(function (p) {
        CheckThrows(function () { new Sample(p); }, "Can't load sample '" + p + "'");
    });

    // A sample that is collected while it plays is stopped first.
    new Sample("media/tone16.wav").Play(255, 128, true);
    Gc();
    new Sample("media/tone8.wav");

    // No recording driver here.
    CheckEqual(SNDIN_AVAILABLE.valueOf(), false);
    CheckEqual([SNDIN_8BIT.valueOf(), SNDIN_16BIT.valueOf(), SNDIN_STEREO.valueOf()], [false, false, false]);
    CheckEqual(SoundStartInput(11025, 8, false), undefined);
    CheckEqual(SoundStartInput(11025, 7, false), undefined, "not even the bit check without a driver");
    CheckEqual(ReadSoundInput(), null);
    CheckEqual(ReadSoundInputInts(), null);
    SoundInputSource(1);
    SoundStopInput();
    frames = 0;
}

var frames;
function Loop() {
    // A few frames for the voices to run.
    if (++frames == 5) Pass();
}
