// Recording on the PC's sound card, whose every source records a 440 Hz tone in blocks of 512
// samples: silence before the first block, then the tone, in each format.
// program: dos
// expect: ^>>> Sound input: OK$
Include("check.js");

// Waits for the next recorded block.
function NextBlock(read) {
    for (var i = 0; i < 200; i++) {
        var block = read();
        if (block !== null) return block;
        Sleep(5);
    }
    Fail("no block was recorded");
}

function Range(values) {
    var lo = Infinity, hi = -Infinity;
    for (var i = 0; i < values.length; i++) {
        lo = Math.min(lo, values[i]);
        hi = Math.max(hi, values[i]);
    }
    return [lo, hi];
}

function Setup() {
    CheckEqual(SNDIN_AVAILABLE.valueOf(), true);
    CheckEqual([SNDIN_8BIT.valueOf(), SNDIN_16BIT.valueOf(), SNDIN_STEREO.valueOf()], [true, true, true]);
    CheckThrows(function () { SoundStartInput(11025, 12, false); }, "wrong bit size");
    CheckThrows(function () { SoundStartInput(200000, 8, false); }, "Cannot record sound: wrong parameters?");
    CheckThrows(function () { SoundInputSource(9); }, "Cannot select sound source");
    SoundInputSource(1);
    CheckEqual(ReadSoundInput(), null, "nothing before a start");

    // The first read after the start gives silence: no block has been recorded yet.
    SoundStartInput(8000, 8, false);
    var first = ReadSoundInput();
    CheckEqual(first.length, 512);
    CheckEqual(Range(first), [128, 128], "silence at the middle of the range");
    CheckEqual(ReadSoundInput(), null, "one read for each block");
    var tone = NextBlock(ReadSoundInput);
    CheckEqual(tone.length, 512);
    var r = Range(tone);
    Check(r[0] < 80 && r[1] > 176 && r[0] > 50 && r[1] < 206, "half of full scale around 128: " + r);

    // A second start replaces the first recording.
    SoundStartInput(22050, 16, true);
    CheckEqual(ReadSoundInput()[0][0], 32768, "16-bit silence");
    var stereo = NextBlock(ReadSoundInput);
    CheckEqual([stereo.length, stereo[0].length, stereo[1].length], [2, 512, 512]);
    CheckEqual(stereo[0], stereo[1], "both channels record the tone");
    r = Range(stereo[1]);
    Check(r[0] < 20000 && r[1] > 45000, "16-bit values around 32768: " + r);

    SoundStartInput(11025, 8, false);
    ReadSoundInputInts();
    var ints = NextBlock(ReadSoundInputInts);
    CheckEqual(ints.length, 512);
    r = Range(ints.ToArray());
    Check(r[0] < 80 && r[1] > 176, "the tone as an IntArray: " + r);
    SoundStopInput();
    CheckEqual(ReadSoundInput(), null, "nothing after the stop");

    // A recording left running ends with the run.
    SoundStartInput(11025, 8, true);
    Pass();
}
