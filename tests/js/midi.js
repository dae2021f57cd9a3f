// MIDI songs from files and ZIP entries, the player functions and raw MIDI output.
// fixture: media
Include("check.js");

function Setup() {
    CheckEqual(typeof MIDI_AVAILABLE, "object");
    var song = new Midi("media/tune.mid");
    CheckEqual(song.filename, "media/tune.mid");
    // Four quarter notes at 120 beats a minute; the library counts the seconds it has begun.
    Check(song.length >= 1 && song.length <= 2, "length in seconds: " + song.length);
    var entry = new Midi("media/media.zip=tune.mid");
    CheckEqual(new Midi("media/tune.rmi").length, song.length, "the same song in a RIFF file");
    CheckEqual(entry.filename, "media/media.zip=tune.mid");
    CheckEqual(new Midi("media/noend.mid").length, song.length, "a track without its end event");
    ["media/nope.mid", "media/known.png", "media/short.mid", "media/tone8.wav", "media/media.zip=nope.mid", "media/nope.zip=tune.mid"].forEach(function (p) {
        CheckThrows(function () { new Midi(p); }, "Can't load midi '" + p + "'");
    });
    CheckThrows(function () { MidiOut(5); }, "Array expected");
    MidiOut([0x90, 60, 127]);
    MidiOut([0x80, 60, 0]);
    MidiOut([]);

    if (MIDI_AVAILABLE.valueOf()) {
        song.Play(false);
        Check(MidiIsPlaying(), "playing");
        var other = new Midi("media/tune.mid");
        Check(MidiIsPlaying(), "measuring another song does not stop this one");
        CheckEqual(other.length, song.length, "and measures the same");
        MidiPause();
        MidiResume();
        Check(MidiGetPos() >= 0 && MidiGetTime() >= 0, "position and time");
        MidiStop();
        CheckEqual(MidiIsPlaying(), false, "stopped");
        Check(MidiGetPos() < 0, "a stopped player's position is negative");
        // A song that is collected while it plays is stopped first.
        new Midi("media/tune.mid").Play(true);
        Gc();
        new Midi("media/tune.mid");
        CheckEqual(MidiIsPlaying(), false, "the collected song was stopped");
    }
    frames = 0;
}

var frames;
function Loop() {
    if (++frames == 3) Pass();
}
