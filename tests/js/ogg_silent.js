// Option s: without digital sound an Ogg still opens, reports its properties and seeks, and
// program: linux
// Play() does nothing.
// flags: -s
// fixture: ogg
// expect: ^>>> init_vorbis$
Include("check.js");

function Setup() {
    CheckEqual(SOUND_AVAILABLE.valueOf(), false);
    var o = new Ogg("ogg/tone.ogg");
    CheckEqual([o.channels, o.samplerate, o.numsamples], [1, 44100, 132300]);
    o.Play();
    CheckEqual(o.CurrentSample(), 0, "nothing decoded without a stream");
    o.Seek(1000);
    Check(Math.abs(o.CurrentSample() - 1000) < 2048, "seek: " + o.CurrentSample());
    o.Close();
    CheckThrows(function () { o.Seek(0); }, "OGG is closed");
    CheckEqual(Ogg.length, 2);
    Pass();
}
