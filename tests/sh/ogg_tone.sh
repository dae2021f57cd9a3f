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

# Rates from the file's header as it stands (python writes it, with the page's checksum): one
# above what an int holds, which ffmpeg refuses too, and 1 Hz, a rate that is valid but far
# below the mixer's, whose few samples must not become a stream too large to make.
python3 - tone.ogg <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()

def crc(page):
    c = 0
    for b in page:
        c ^= b << 24
        for _ in range(8):
            c = ((c << 1) ^ 0x04C11DB7 if c & 0x80000000 else c << 1) & 0xFFFFFFFF
    return c

for rate, name in [(2**31, "rate-too-high.ogg"), (1, "rate1.ogg")]:
    page = bytearray(data)
    struct.pack_into("<I", page, page.find(b"\x01vorbis") + 12, rate)
    length = 27 + page[26] + sum(page[27:27 + page[26]])
    struct.pack_into("<I", page, 22, 0)
    struct.pack_into("<I", page, 22, crc(page[:length]))
    open(name, "wb").write(page)
PY
[ "$(ffprobe -v error -show_entries stream=sample_rate -of csv=p=0 rate1.ogg)" = 1 ] ||
    { echo "FAIL: ffprobe does not read the 1 Hz file"; exit 1; }
mkdir rates
sed "s|$work/out.wav|$work/rates/out.wav|" .asoundrc >rates/.asoundrc
cat >rates.js <<'JS'
Include("check.js");
function Setup() {
    CheckThrows(function () { new Ogg("rate-too-high.ogg"); },
                "Could not open 'rate-too-high.ogg'");
    var slow = new Ogg("rate1.ogg", 4096);
    CheckEqual([slow.samplerate, slow.numsamples], [1, 88200], "1 Hz");
    for (var i = 0; i < 3; i++) slow.Play();
    // Each buffer takes 4096 / 44100 of one of its samples.
    Check(slow.CurrentSample() < 10, "a few buffers, at " + slow.CurrentSample());
    slow.Close();
    Pass();
}
function Loop() {}
JS
HOME=$work/rates timeout -k 5 60 "$kaxo" -r rates.js >stdout 2>stderr || true
grep -qx "TEST END" stdout || { echo "FAIL: the rates"; cat stdout; grep -v '^ALSA' stderr; exit 1; }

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
