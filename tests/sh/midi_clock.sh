#!/usr/bin/env bash
# Measuring a song (new Midi) leaves the player as it was: with nothing playing the clock
# functions read as before, a playing song goes on from the beat it had reached, and a paused
# one stays paused. The media library's software synthesizer is the MIDI device here.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
cp "$tests/fixtures/media/tune.mid" "$tests/lib/check.js" .
. "$tests/lib/synth.sh"
capture_sound_to /dev/null
# Forty quarter notes at 120 beats a minute: twenty seconds.
python3 - <<'PY'
import struct
events = b"".join(b"\x00\x90\x3c\x64" + b"\x60\x80\x3c\x00" for _ in range(40)) + b"\x00\xff\x2f\x00"
track = b"MTrk" + struct.pack(">I", len(events)) + events
open("long.mid", "wb").write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + track)
PY
cat >clock.js <<'JS'
Include("check.js");
var frames = 0, song, before;
function Clock() { return [MidiGetTime(), MidiGetPos()]; }
function Setup() {
    Check(MIDI_AVAILABLE.valueOf(), "MIDI available");
    SetFramerate(50);
    before = Clock();
    song = new Midi("long.mid");
    CheckEqual(song.length, 19, "the library's length");
    CheckEqual(Clock(), before, "measuring with nothing playing");
    CheckEqual(MidiIsPlaying(), false, "and nothing plays");
    song.Play(false);
}
var playing, paused;
function Loop() {
    frames++;
    if (frames == 100) {
        playing = Clock();
        Check(playing[1] >= 2, "the song has reached beat " + playing[1]);
        new Midi("tune.mid");
        CheckEqual(Clock(), playing, "measuring while a song plays");
        Check(MidiIsPlaying(), "the song still plays");
    }
    if (frames == 150) {
        var later = Clock();
        Check(later[1] > playing[1] && later[1] <= playing[1] + 3,
              "a second later the song is at beat " + later[1] + ", after " + playing[1]);
        MidiPause();
        paused = Clock();
        new Midi("tune.mid");
        CheckEqual(Clock(), paused, "measuring while a song is paused");
    }
    if (frames == 200) {
        CheckEqual(Clock(), paused, "the paused song stays paused");
        Pass();
    }
}
JS
run_with_synth clock.js
grep -qx "TEST END" stdout || { cat stdout stderr; exit 1; }
echo "1 passed, 0 failed"
