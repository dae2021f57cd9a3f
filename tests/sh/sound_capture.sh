#!/usr/bin/env bash
# A played sample reaches the sound card: ALSA's default device becomes a file, and the tone of
# the sample must be found in what was written there, at its pitch and length.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
cp "$tests/fixtures/media/tone16.wav" .
. "$tests/lib/capture.sh"
capture_sound_to "$work/captured.wav"
cat >play.js <<'JS'
// The sample is kept: one that is collected while it plays is stopped.
var frames = 0, tone;
function Setup() {
    tone = new Sample("tone16.wav");
    tone.Play(255, 128, false);
}
function Loop() { if (++frames == 30) Stop(); }
JS
# The media library's ALSA module keeps a few bytes of ALSA's for good and is unloaded before the
# leak check, so its allocations cannot be told apart by name; leaks are other tests' business.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
HOME=$work timeout -k 5 60 "$kaxo" -r play.js >stdout 2>stderr || { cat stdout stderr; exit 1; }
grep -q "^>>> Sound output: PCM\[ALSA" stdout || { echo "FAIL: ALSA was not chosen"; cat stdout; exit 1; }
[ -s captured.wav ] || { echo "FAIL: nothing was written to the sound device"; exit 1; }
python3 - captured.wav <<'PY'
import array, sys, wave

# The media library writes unsigned 16-bit samples; silence is 32768.
w = wave.open(sys.argv[1])
rate, channels = w.getframerate(), w.getnchannels()
samples = array.array("H", w.readframes(w.getnframes()))
left = [v - 32768 for v in samples[0::channels]]
loud = [i for i, v in enumerate(left) if abs(v) > 300]
if not loud:
    sys.exit("FAIL: only silence was played")
tone = left[loud[0]:loud[-1] + 1]
seconds = len(tone) / rate
crossings = sum(1 for a, b in zip(tone, tone[1:]) if (a < 0) != (b < 0))
pitch = crossings / 2 / seconds
print(f"found {seconds:.3f} s at {pitch:.1f} Hz")
if abs(pitch - 660) > 10 or abs(seconds - 0.5) > 0.02:
    sys.exit("FAIL: the sample's 0.5 s at 660 Hz was not found")
PY
