#!/usr/bin/env bash
# An MPEG-1 clip that ffmpeg makes, played by a script with its sound going through ALSA into a
# file: the pictures after a seek and at the end must match ffmpeg's own, and the sound must be
# the left channel's tone, in both output channels, followed by silence, as loud as ffmpeg's
# decoding of that channel played as a Sample through the same mixer.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
cp "$tests/lib/check.js" "$tests/sh/mpeg1_play.js" .

# Left 440 Hz, right 1000 Hz: only the left channel may be heard.
ffmpeg -v error -y -f lavfi -i testsrc=size=96x64:rate=25 \
    -f lavfi -i "sine=frequency=440:sample_rate=44100" \
    -f lavfi -i "sine=frequency=1000:sample_rate=44100" \
    -filter_complex "[1:a][2:a]join=inputs=2:channel_layout=stereo[a]" -map 0:v -map "[a]" \
    -t 2 -c:v mpeg1video -bf 2 -g 12 -b:v 300k -c:a mp2 -b:a 192k -f mpeg clip.mpg

cat >asoundrc <<ALSA
pcm.!default {
    type file
    slave.pcm "null"
    file "$work/captured.raw"
    format "raw"
}
ALSA
status=0
# ALSA's file plugin keeps a few bytes that the leak checker reports from an unloaded module;
# the script test of the class checks our own memory.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$work/asoundrc \
    timeout -k 5 60 "$kaxo" -r mpeg1_play.js clip.mpg >out 2>err || status=$?
if [ $status -ne 0 ] || ! grep -q -x "TEST END" out || [ "$(tail -n 1 out)" != "Kaxo OK" ]; then
    echo "FAIL: kaxo status $status"
    cat out err
    exit 1
fi
grep -q 'Sound output: PCM\[ALSA' out || { echo "FAIL: the sound did not go to ALSA"; cat out; exit 1; }

# Pictures: ours, cut from the saved screen, against ffmpeg's by PSNR, held to what the decoder
# and the colour conversion reach together (46.2 dB for both pictures).
least_psnr=45.5
for pair in seek.bmp:13 last.bmp:49; do
    ours=${pair%%:*} index=${pair##*:}
    convert "$ours" -crop 96x64+0+0 +repage "ours_$index.png"
    ffmpeg -v error -y -i clip.mpg -vf "select=eq(n\\,$index)" -frames:v 1 "ref_$index.png"
    # compare answers 1 for images that differ at all; the figure is what counts.
    psnr=$( (compare -metric PSNR "ours_$index.png" "ref_$index.png" null: 2>&1 || true) | cut -d' ' -f1)
    if ! awk -v p="$psnr" -v least=$least_psnr 'BEGIN { exit !(p == "inf" || p + 0 >= least) }'; then
        echo "FAIL: picture $index is $psnr dB from ffmpeg's"
        exit 1
    fi
done

# Sound: unsigned 16-bit stereo at 44100 Hz, as the media library opened the device.
python3 - captured.raw <<'PY'
import array, sys
raw = open(sys.argv[1], "rb").read()
samples = array.array("H")
samples.frombytes(raw[: len(raw) // 4 * 4])
left = [v - 32768 for v in samples[0::2]]
right = [v - 32768 for v in samples[1::2]]
loud = [i for i, v in enumerate(left) if abs(v) > 100]
if not loud:
    sys.exit("FAIL: the captured sound is silent")
# The pitch is taken in the stretches of 10 ms that sound: ALSA's file device over a null one
# has no clock of its own, so its voice may run ahead of the player and hear silenced slots.
block = 441
crossings = heard = 0
for start in range(loud[0], loud[-1] - block + 1, block):
    part = left[start : start + block]
    if max(abs(v) for v in part) <= 100:
        continue
    crossings += sum(1 for a, b in zip(part, part[1:]) if (a < 0) != (b < 0))
    heard += block - 1
frequency = crossings / 2 / (heard / 44100)
if abs(frequency - 440) > 20:
    sys.exit("FAIL: the tone is %.1f Hz, not the left channel's 440 Hz" % frequency)
# Both output channels carry the one mono voice; pan 128 of 255 leans a hair to the right.
both = sum(a * b for a, b in zip(left, right))
power_left, power_right = sum(a * a for a in left), sum(b * b for b in right)
if both / (power_left * power_right) ** 0.5 < 0.999 or abs(power_right / power_left - 1) > 0.04:
    sys.exit("FAIL: the two output channels differ")
tail = left[-2000:]
if max(abs(v) for v in tail) > 2:
    sys.exit("FAIL: the sound does not end in silence")
print("tone %.1f Hz, peak %d" % (frequency, max(abs(v) for v in left)))
PY

# The level: ffmpeg's decoding of the clip's left channel, played as a Sample at the volume and
# pan of the clip's voice into another capture. The steady middle of the tone must be as loud in
# both, within 0.1 dB (the ring's and the file's 16-bit rounding are far below that).
ffmpeg -v error -y -i clip.mpg -map 0:a -af "pan=mono|c0=c0" -c:a pcm_s16le reference.wav
cat >reference.js <<'JS'
var sample, frames = 0;
function Setup() { sample = new Sample("reference.wav"); sample.Play(255, 128, false); }
function Loop() { if (++frames > 150) { Println("TEST END"); Stop(); } }
JS
sed "s|$work/captured.raw|$work/reference.raw|" asoundrc >reference-asoundrc
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$work/reference-asoundrc \
    timeout -k 5 60 "$kaxo" -r reference.js >out 2>err || { echo "FAIL: the reference"; cat out err; exit 1; }
python3 - captured.raw reference.raw <<'PY'
import array, math, sys

def level(name):
    samples = array.array("H")
    raw = open(name, "rb").read()
    samples.frombytes(raw[: len(raw) // 4 * 4])
    left = [v - 32768 for v in samples[0::2]]
    loud = [i for i, v in enumerate(left) if abs(v) > 100]
    # The middle half of what sounds, as the median power of its stretches of 10 ms: ALSA's
    # file device has no clock of its own, and a stretch where its voice ran ahead of the
    # player into silenced slots is left out so.
    middle = left[loud[0] + (loud[-1] - loud[0]) // 4 : loud[-1] - (loud[-1] - loud[0]) // 4]
    powers = sorted(sum(v * v for v in middle[i : i + 441]) / 441
                    for i in range(0, len(middle) - 441, 441))
    return 10 * math.log10(powers[len(powers) // 2])

ours, theirs = level(sys.argv[1]), level(sys.argv[2])
print("the clip's sound at %.2f dB, ffmpeg's decoding of it at %.2f dB" % (ours, theirs))
if abs(ours - theirs) > 0.1:
    sys.exit("FAIL: the clip plays %.2f dB from ffmpeg's level" % (ours - theirs))
PY
echo "pictures within $least_psnr dB of ffmpeg's"
