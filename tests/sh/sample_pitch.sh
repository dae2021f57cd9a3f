#!/usr/bin/env bash
# Every sample plays at its own rate: tones that sox writes at the rates that files have, 8 and
# 16 bits, mono and stereo, WAV and VOC, go through the sound output into a file, and each one
# must come out at its pitch and length within 0.05 %, whatever the mixer's own rate. The
# properties that the script sees, and a voice's position, stay in the file's own rate.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
cp "$tests/lib/check.js" .
. "$tests/lib/capture.sh"
capture_sound_to "$work/captured.wav"

# name rate bits left-Hz right-Hz (mono when the right is 0); each lasts one second.
cat >tones.txt <<'LIST'
r8000.wav 8000 16 1000 0
r11025.wav 11025 16 1000 0
r16000.wav 16000 16 1000 0
r22050.wav 22050 16 1000 0
r32000.wav 32000 16 1000 0
r44100.wav 44100 16 1000 0
r48000.wav 48000 16 1000 0
r96000.wav 96000 16 1000 0
u8_32000.wav 32000 8 1000 0
st48000.wav 48000 16 1000 1500
st16000_u8.wav 16000 8 700 1300
r48000.voc 48000 16 1000 0
LIST
while read -r name rate bits left right; do
    if [ "${name##*.}" = voc ]; then
        ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=$left:sample_rate=$rate:duration=1" \
            -af volume=0.5 -c:a pcm_s16le "$name"
    elif [ "$right" = 0 ]; then
        sox -n -r "$rate" -b "$bits" -c 1 "$name" synth 1 sine "$left" vol 0.5
    else
        sox -n -r "$rate" -b "$bits" -c 2 "$name" synth 1 sine "$left" sine "$right" vol 0.5
    fi
done <tones.txt

# A sample of one point, at twice any mixer's rate and a little more (no exact step), which
# resampling turns into none.
python3 -c 'import wave; w = wave.open("click.wav", "wb"); w.setnchannels(1); w.setsampwidth(2)
w.setframerate(96001); w.writeframes(b"\x00\x40"); w.close()'

cat >play.js <<'JS'
Include("check.js");
// One tone after the other, each started 0.2 s after the one before has ended.
var lines = ARGS[1].split(";"), samples = [], next = 0, ended = 0, voice = -1, furthest = -1;
function Setup() {
    Check(SOUND_AVAILABLE.valueOf(), "sound output");
    var click = new Sample("click.wav");
    CheckEqual([click.frequency, click.length], [96001, 1], "a sample of one point");
    for (var i = 0; i < lines.length; i++) {
        var f = lines[i].split(" ");
        var s = new Sample(f[0]);
        CheckEqual([s.frequency, s.length, s.bits, s.stereo], [+f[1], +f[1], +f[2], f[4] != "0"],
                   f[0] + " keeps its own properties");
        samples.push(s);
    }
    SetFramerate(100);
}
function Loop() {
    var now = MsecTime();
    if (voice >= 0) {
        // A voice's position is told in points of the sample's own rate, up to its length.
        var at = VoiceGetPosition(voice), length = samples[next - 1].length;
        if (at < 0) {
            Check(furthest > 0.8 * length, "last position " + furthest + " of " + length);
            voice = -1;
            ended = now;
        }
        Check(at < length, "position " + at + " of " + length);
        furthest = at;
    }
    if (voice >= 0 || now - ended < 200) return;
    if (next == samples.length) {
        Pass();
        Stop();
        return;
    }
    voice = samples[next++].Play(255, 128, false);
    Check(voice !== null, "a voice");
}
JS
# The media library's ALSA module keeps a few bytes of ALSA's for good and is unloaded before the
# leak check, so its allocations cannot be told apart by name; leaks are other tests' business.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
list=$(paste -sd ';' tones.txt)
HOME=$work timeout -k 5 90 "$kaxo" -r play.js "$list" >stdout 2>stderr || true
grep -qx "TEST END" stdout || { echo "FAIL: the script"; cat stdout; grep -v '^ALSA' stderr; exit 1; }

python3 - captured.wav tones.txt "$tests/lib" <<'PY'
import sys
sys.path.insert(0, sys.argv[3])
from tones import pitch, recording, stretches

rate, left, right = recording(sys.argv[1])
tones = [line.split() for line in open(sys.argv[2])]
found = stretches(left, 300, rate, len(tones))

failed = False
for (name, own, bits, want_left, want_right), (start, end) in zip(tones, found):
    seconds = (end - start + 1) / rate
    # Stereo samples keep their channels; mono ones sound in both.
    want = (float(want_left), float(want_right) if want_right != "0" else float(want_left))
    got = (pitch(left[start:end + 1], rate), pitch(right[start:end + 1], rate))
    errors = [abs(g / w_ - 1) for g, w_ in zip(got, want)]
    bad = max(errors) > 0.0005 or abs(seconds - 1) > 0.0005 + 2 / rate
    failed |= bad
    print("%s%-16s %6s Hz: %.3f and %.3f Hz, %.5f s" % ("FAIL " if bad else "", name, own,
                                                        got[0], got[1], seconds))
sys.exit(1 if failed else 0)
PY
echo "1 passed, 0 failed"
