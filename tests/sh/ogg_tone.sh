#!/usr/bin/env bash
# Ogg: a stereo Vorbis tone made by ffmpeg is played through the sound output into a file
# device, and the captured sound must hold the tone, mixed to one channel, then silence.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=2" -ac 2 -c:a libvorbis \
    -metadata title=Tone tone.ogg
: >empty.ogg
# Whatever the program plays lands in a WAV file, as fast as it is written.
cat >.asoundrc <<ASOUND
pcm.!default { type file; slave.pcm "null"; file "$work/out.wav"; format "wav" }
ASOUND
# ALSA's file device keeps a little memory until the process ends.
{ cat "$tests/lsan.supp"; echo "leak:libasound.so"; } >lsan.supp
export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0"

cat >play.js <<'JS'
Include("check.js");
var ogg, frames = 0;
function Setup() {
    Check(SOUND_AVAILABLE.valueOf(), "sound output");
    ogg = new Ogg("tone.ogg", 4096);
    CheckEqual([ogg.channels, ogg.samplerate, ogg.numsamples, ogg.duration, ogg.buffersize],
               [2, 44100, 88200, 2, 4096]);
    Check(ogg.vendor.length > 0 && ogg.maxframesize > 0, "vendor and frame size");
    Check(ogg.comments.indexOf("title=Tone") >= 0, "comments " + ogg.comments);
    CheckEqual(new Ogg("tone.ogg").buffersize, 16384, "the default buffer");
    CheckEqual(new Ogg("tone.ogg", "4096").buffersize, 16384, "a buffer size that is no number");
    CheckThrows(function () { new Ogg("tone.ogg", 0); }, "Buffer size must be 1 to");
    CheckThrows(function () { new Ogg("tone.ogg", 1e12); }, "Buffer size must be 1 to");
    CheckThrows(function () { new Ogg("missing.ogg"); }, "Could not open 'missing.ogg'");
    // The file is judged before the buffer size.
    CheckThrows(function () { new Ogg("missing.ogg", 0); }, "Could not open 'missing.ogg'");
    CheckThrows(function () { new Ogg("empty.ogg"); }, "Could not open 'empty.ogg'");
    CheckThrows(function () { new Ogg("play.js"); }, "Could not open 'play.js'");
    CheckThrows(function () { ogg.Seek(88200); }, "Index out of range: 88200");
    CheckThrows(function () { ogg.Seek(-1); }, "Index out of range: -1");
    ogg.Seek(44100);
    Check(Math.abs(ogg.CurrentSample() - 44100) < 2048, "seek " + ogg.CurrentSample());
    ogg.Rewind();
    CheckEqual(ogg.CurrentSample(), 0, "rewind");
    var closed = new Ogg("tone.ogg", 1024);
    closed.Close();
    closed.Close();
    CheckThrows(function () { closed.Play(); }, "OGG is closed");
    CheckThrows(function () { closed.CurrentSample(); }, "OGG is closed");
    CheckEqual(closed.channels, 2, "properties stay");
    SetFramerate(100);
}
function Loop() {
    ogg.Play();
    if (++frames === 150) {
        Check(ogg.CurrentSample() >= 88200 - 4096, "played to the end: " + ogg.CurrentSample());
        ogg.Play(); // silence after the end
        Pass();
    }
}
JS
cp "$tests/lib/check.js" .
HOME=$work timeout -k 5 60 "$kaxo" -r play.js >stdout 2>stderr || true
grep -qx "TEST END" stdout || { echo "FAIL: the script"; cat stdout; grep -v '^ALSA' stderr; exit 1; }
[ "$(tail -n 1 stdout)" = "Kaxo OK" ] || { echo "FAIL: no Kaxo OK"; cat stdout; exit 1; }

python3 - out.wav <<'PY'
import struct, sys, wave
w = wave.open(sys.argv[1])
rate, channels = w.getframerate(), w.getnchannels()
raw = w.readframes(w.getnframes())
# The device gets the mixer's unsigned samples; silence is 0x8000.
values = [v - 32768 for v in struct.unpack("<%dH" % (len(raw) // 2), raw)]
left, right = values[0::channels], values[channels - 1::channels]
loud = [i for i, v in enumerate(left) if abs(v) > 1000]
assert loud, "no tone captured"
tone = left[loud[0]:loud[-1]]
seconds = len(tone) / rate
assert 1.9 < seconds < 2.1, "the tone lasts %.2f s" % seconds
crossings = sum(1 for a, b in zip(tone, tone[1:]) if (a < 0) != (b < 0))
frequency = crossings / 2 / seconds
assert abs(frequency - 440) < 5, "frequency %.1f" % frequency
assert max(abs(a - b) for a, b in zip(left, right)) < 64, "one mono stream, centred"
after = left[loud[-1] + rate // 10:]
assert after and max(abs(v) for v in after) < 64, "silence after the end"
print("tone of %.1f Hz for %.2f s" % (frequency, seconds))
PY
echo "1 passed, 0 failed"
