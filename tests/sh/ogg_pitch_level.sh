#!/usr/bin/env bash
# Ogg files as they are heard: loud tones that ffmpeg encodes at rates that the mixer takes as
# they are and that it does not, in mono and in stereo, go through the sound output into a file.
# Each must come out at its pitch and length within 0.05 %, a stereo file as loud as the same
# sound in mono (its channels' average), and none of them clipped.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
. "$tests/lib/capture.sh"
capture_sound_to "$work/captured.wav"

# name rate channels: a 1 kHz tone at 0.9 of full scale for one second in every channel.
cat >tones.txt <<'LIST'
mono44.ogg 44100 1
stereo44.ogg 44100 2
mono48.ogg 48000 1
stereo48.ogg 48000 2
stereo32.ogg 32000 2
LIST
tone="0.9*sin(2*PI*1000*t)"
while read -r name rate channels; do
    expression=$tone
    [ "$channels" = 2 ] && expression="$tone|$tone"
    ffmpeg -nostdin -loglevel error -f lavfi -i "aevalsrc=$expression:s=$rate:d=1" \
        -c:a libvorbis -q:a 8 "$name"
done <tones.txt

cat >play.js <<'JS'
// One file after the other, each played to its end and 0.3 s of silence after it.
var names = ARGS[1].split(" "), next = 0, ogg = null, until = 0;
function Setup() { SetFramerate(100); }
function Loop() {
    if (ogg) {
        ogg.Play();
        Println("AT " + ogg.filename + " " + ogg.CurrentSample() + " " + ogg.numsamples);
    }
    if (MsecTime() < until) return;
    if (ogg) ogg.Close();
    if (next == names.length) {
        Println("TEST END");
        Stop();
        return;
    }
    ogg = new Ogg(names[next++], 4096);
    until = MsecTime() + 1000 * ogg.duration + 300;
}
JS
# The media library's ALSA module keeps a few bytes of ALSA's for good and is unloaded before the
# leak check, so its allocations cannot be told apart by name; leaks are other tests' business.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
HOME=$work timeout -k 5 60 "$kaxo" -r play.js "$(cut -d' ' -f1 tones.txt | paste -sd ' ')" \
    >stdout 2>stderr || true
grep -qx "TEST END" stdout || { echo "FAIL: the script"; cat stdout; grep -v '^ALSA' stderr; exit 1; }

python3 - captured.wav tones.txt "$tests/lib" <<'PY'
import math, sys
sys.path.insert(0, sys.argv[3])
from tones import pitch, recording, stretches

rate, left, _ = recording(sys.argv[1])
tones = [line.split() for line in open(sys.argv[2])]
found = stretches(left, 1000, rate, len(tones))

failed = False
levels = []
for (name, own, channels), (start, end) in zip(tones, found):
    x = left[start:end + 1]
    heard = pitch(x, rate)
    seconds = len(x) / rate
    # The level of the steady middle of the tone, and its peak: a sine's is 3 dB above its
    # level, a clipped one's less, for its tops are flat.
    middle = x[len(x) // 4: 3 * len(x) // 4]
    level = math.sqrt(sum(v * v for v in middle) / len(middle))
    peak = max(abs(v) for v in middle)
    crest = 20 * math.log10(peak / level)
    levels.append(level)
    bad = abs(heard / 1000 - 1) > 0.0005 or abs(seconds - 1) > 0.0005 + 2 / rate
    bad |= abs(crest - 3.01) > 0.3
    failed |= bad
    print("%s%-13s %s Hz, %s channels: %.3f Hz, %.5f s, level %.0f, peak %.2f dB above it" % (
        "FAIL " if bad else "", name, own, channels, heard, seconds, level, crest))
# Each Play() fills every free buffer of the stream, 4096 points at the mixer's rate, and the
# place that CurrentSample() gives is the sound that the buffers took, also where the file is
# decoded ahead to be resampled: well before the end, a whole number of buffers.
own_rates = {name: int(own) for name, own, _ in tones}
off = {}
for line in open("stdout"):
    if line.startswith("AT "):
        _, name, at, length = line.split()
        points = int(at) * rate / own_rates[name]
        if 0 < int(at) < int(length) - 2 * 4096 * own_rates[name] / rate:
            off[name] = max(off.get(name, 0), abs(points - 4096 * round(points / 4096)))
for name, _, _ in tones:
    bad = off.get(name) is None or off[name] > 1
    failed |= bad
    print("%s%-13s CurrentSample() within %s points of whole buffers" % (
        "FAIL " if bad else "", name, "%.2f" % off[name] if name in off else "no"))
# Mono and stereo of one sound are equally loud, at every rate.
spread = 20 * math.log10(max(levels) / min(levels))
print("levels within %.2f dB" % spread)
if spread > 0.2:
    failed = True
    print("FAIL: the files are not equally loud")
sys.exit(1 if failed else 0)
PY
echo "1 passed, 0 failed"
