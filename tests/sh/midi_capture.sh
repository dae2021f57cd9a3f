#!/usr/bin/env bash
# A MIDI song is heard on a machine without a synthesizer: the media library's software
# synthesizer plays it with the freepats instruments, and the notes reach ALSA's default device,
# which is a file here.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
cp "$tests/fixtures/media/tune.mid" .
. "$tests/lib/synth.sh"
capture_sound_to "$work/captured.wav"
cat >play.js <<'JS'
var frames = 0, song;
function Setup() {
    // Bytes that are no whole message go nowhere, and the call returns: the synthesizer's
    // sender would loop for good on a data byte without a status.
    [[1], [1, 2, 3], new Array(9), [0x90, 60], [0xF0, 0x7E], [0xF8, 5]].forEach(function (b) {
        MidiOut(b);
    });
    Print("MidiOut returned\n");
    song = new Midi("tune.mid");
    song.Play(false);
}
function Loop() { if (++frames == 75) Stop(); }
JS
run_with_synth play.js
grep -q "MidiOut returned" stdout || { echo "FAIL: MidiOut did not return"; cat stdout; exit 1; }
python3 - captured.wav <<'PY'
import array, sys, wave

w = wave.open(sys.argv[1])
samples = array.array("H", w.readframes(w.getnframes()))
loudest = max(abs(v - 32768) for v in samples)
print(f"loudest sample {loudest}")
if loudest < 1000:
    sys.exit("FAIL: the song was not heard")
PY
