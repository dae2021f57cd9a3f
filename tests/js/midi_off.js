// Option f: no MIDI output; songs still load.
// flags: -f
// fixture: media
Include("check.js");

function Setup() {
    CheckEqual(MIDI_AVAILABLE.valueOf(), false);
    CheckEqual([MidiGetTime(), MidiGetPos(), MidiIsPlaying()], [-1, -1, false]);
    var song = new Midi("media/tune.mid");
    song.Play(true);
    CheckEqual(MidiIsPlaying(), false, "Play does nothing");
    MidiOut([0x90, 60, 127]);
    Pass();
}
