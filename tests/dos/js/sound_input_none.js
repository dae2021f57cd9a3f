// A sound card without a recording side: the log says why, and the input functions do nothing.
// program: dos
// fixture: no-sound-input/PC.CFG
// expect: ^>>> Sound input: No sound input card found$
Include("check.js");

function Setup() {
    CheckEqual(SNDIN_AVAILABLE.valueOf(), false);
    CheckEqual([SNDIN_8BIT.valueOf(), SNDIN_16BIT.valueOf(), SNDIN_STEREO.valueOf()], [false, false, false]);
    CheckEqual(SoundStartInput(11025, 7, false), undefined, "not even the bit check");
    CheckEqual(ReadSoundInput(), null);
    Pass();
}
