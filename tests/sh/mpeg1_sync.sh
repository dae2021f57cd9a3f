#!/usr/bin/env bash
# MPEG-1 sound in step with its pictures, heard in real time. Clips that ffmpeg makes, with sound
# at 32, 44.1 and 48 kHz, flash white for two pictures at uneven moments and click at the same
# moments over a quiet tone. Each plays in a program of its own into a sink of a sound server of
# the test's own, recorded as it plays. Whenever the script sees a flash on its screen it plays
# a click of its own, panned hard left; both clicks go through the same mixer and the same
# device, so the time between them is the time between the picture and its sound, whatever the
# device's own delay. Every click of the clip must be heard once, at the clip's own intervals,
# and each flash's click within 40 ms of the clip's. Where the sound was held up on its way out
# (a loaded machine: the quiet tone stops), what that lost is not held against the program.
#
# The script's click starts where the mixer stands when the click is played, and the test takes
# that for where it stood when the clip chose its picture. Two things part them, neither of them
# the program's: the mixer may mix a chunk (23 ms) between the two moments (the script was held
# up, or the chunk fell due just then), and a mixer that was held up catches up by mixing two
# chunks at once, so that its clock, which the pictures follow, jumps past the flash by up to
# 46 ms between two frames. The script tells the first by a silent voice of its own, whose
# position moves with each chunk, and the second by the clip's clock; such a flash is seen but
# not clicked, like one in a late frame, and a click that a chunk may still have preceded is
# told and not judged.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
command -v pulseaudio >/dev/null || { echo "SKIP: no pulseaudio"; exit 77; }

rates="32000 44100 48000"
seconds=10
# Moments k + 0.04 × (k mod 4) for k = 1 to 9: intervals of 1.04 and 0.88 s, on pictures of
# 25 a second.
at="(t-floor(t)-0.04*mod(floor(t),4))"
for rate in $rates; do
    ffmpeg -nostdin -v error -y \
        -f lavfi -i "color=c=black:s=64x48:r=25,drawbox=c=white:t=fill:enable='gte(${at//,/\\,}\,-0.001)*lt(${at//,/\\,}\,0.079)*gte(t\,1)'" \
        -f lavfi -i "aevalsrc='0.1*sin(2*PI*200*t)+0.7*sin(2*PI*1000*t)*gte($at,0)*lt($at,0.02)*gte(t,1)':s=$rate" \
        -t $seconds -c:v mpeg1video -b:v 200k -c:a mp2 -b:a 128k -ac 1 -f mpeg "clip$rate.mpg"
done
sox -n -r 44100 -b 16 -c 1 flash.wav synth 0.02 sine 3000 vol 0.8
sox -n -r 44100 -b 16 -c 1 silence.wav trim 0 1

cat >sync.js <<'JS'
// Plays the clip; the first time each flash is on the screen, a click of the script's own,
// unless the frame came late (it then shows the flash late): at 100 frames a second, more
// than 15 ms after the one before; unless the clip's clock moved by more than 30 ms since the
// frame before (the mixer caught up on two chunks at once); or unless the mixer mixed since
// the clip read its clock (the silent voice moved). Late frames are told; so is a click before
// which the mixer may have mixed after all.
var clip, flash, silence, probe, lit = false, last = 0;
function Setup() {
    clip = new MPEG1(ARGS[1], true);
    flash = new Sample("flash.wav");
    silence = new Sample("silence.wav");
    probe = silence.Play(255, 128, true);
    SetFramerate(100);
}
function Loop() {
    var now = Date.now(), gap = last ? now - last : 0;
    last = now;
    if (gap > 15) Println("LATE " + gap);
    var before = clip.CurrentTime(), mixer = VoiceGetPosition(probe);
    clip.Play(0, 0);
    var moved = Math.round((clip.CurrentTime() - before) * 1000);
    var white = (GetPixel(32, 24) & 0xFFFFFF) > 0x808080;
    if (white && !lit) {
        var clicked = gap <= 15 && moved <= 30 && VoiceGetPosition(probe) == mixer;
        if (clicked) flash.Play(255, 0, false);
        var mixed = clicked && VoiceGetPosition(probe) != mixer;
        Println("FLASH " + clip.CurrentTime().toFixed(3) + " " + gap + " " + moved + " " +
                (mixed ? "mixed" : clicked ? "clicked" : "seen"));
    }
    lit = white;
    if (clip.HasEnded()) Stop();
}
JS

pulse=
recorders=()
trap 'kill "${recorders[@]}" $pulse 2>/dev/null || true; rm -rf "$work"' EXIT
. "$tests/lib/pulse.sh"
start_pulse $(for rate in $rates; do echo "sink$rate"; done)
# The media library's ALSA module keeps a few bytes of ALSA's for good and is unloaded before the
# leak check, so its allocations cannot be told apart by name; leaks are other tests' business.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
players=()
for rate in $rates; do
    parec -d "sink$rate.monitor" --format=s16le --channels=2 --rate=44100 --raw \
        --latency-msec=20 >"heard$rate.raw" &
    recorders+=($!)
done
sleep 0.5
for rate in $rates; do
    HOME=$work PULSE_SINK=sink$rate timeout -k 5 60 "$kaxo" -r sync.js "clip$rate.mpg" \
        >"out$rate" 2>"err$rate" &
    players+=($!)
done
status=0
for p in "${players[@]}"; do wait "$p" || status=1; done
sleep 0.5
kill "${recorders[@]}"
for rate in $rates; do
    if [ $status -ne 0 ] || [ "$(tail -n 1 "out$rate")" != "Kaxo OK" ]; then
        echo "FAIL: the program at $rate Hz"
        cat "out$rate"
        grep -v '^ALSA' "err$rate" || true
        exit 1
    fi
done

python3 - $rates <<'PY'
import array, sys

rate = 44100
moments = [k + 0.04 * (k % 4) for k in range(1, 10)]
failed = False

def onsets(x, threshold, apart):
    found, last = [], -10**9
    for i, v in enumerate(x):
        if abs(v) > threshold:
            if i - last > apart:
                found.append(i)
            last = i
    return found

for clip_rate in sys.argv[1:]:
    data = array.array("h")
    raw = open("heard%s.raw" % clip_rate, "rb").read()
    data.frombytes(raw[: len(raw) // 4 * 4])
    left, right = data[0::2], data[1::2]
    lines = open("out" + clip_rate).read().split("\n")
    flashes = [l.split() for l in lines if l.startswith("FLASH")]
    late = [int(l.split()[1]) for l in lines if l.startswith("LATE")]
    # The clip's clicks in both channels, the script's in the left one alone; levels are
    # taken from what was heard, as the mixer scales its voices.
    alone = [a - b for a, b in zip(left, right)]
    loudest = max(map(abs, right), default=0)
    clicks = onsets(right, loudest / 2, rate // 5)
    marks = onsets(alone, max(map(abs, alone), default=0) / 2, rate // 5)
    tone = loudest * 0.1 / 0.8
    caught_up = sum(int(f[3]) > 30 for f in flashes)
    clicked = [f[4] for f in flashes if f[4] != "seen"]
    report = ["%s Hz: %d clicks, %d flashes seen (%d as the mixer caught up, %d clicked, %d "
              "perhaps after a chunk), %d late frames (most %d ms)" % (
                  clip_rate, len(clicks), len(flashes), caught_up, len(clicked),
                  clicked.count("mixed"), len(late), max(late, default=0))]
    problems = []
    # Where the quiet tone stops for more than 3 ms, the sound itself was held up on its way
    # to the recorder (the server or the program waited): intervals across such a gap do not
    # tell the clip's.
    quiet, gaps = 0, []
    for i, v in enumerate(right):
        quiet = quiet + 1 if abs(v) < tone * 0.3 else 0
        if quiet == rate * 3 // 1000:
            gaps.append(i)
    sound = [i for i, v in enumerate(right) if abs(v) > tone * 0.5]
    gaps = [g for g in gaps if sound and sound[0] < g < sound[-1]]
    # A click may be lost where the sound was held up; none may be heard twice.
    least = len(moments) - len(gaps)
    if not least <= len(clicks) <= len(moments):
        problems.append("%d clicks heard of %d" % (len(clicks), len(moments)))
    intervals = sorted(set(round((b - a) * 1000) for a, b in zip(moments, moments[1:])))
    for a, b in zip(clicks, clicks[1:]):
        got = (b - a) * 1000 / rate
        if any(a - rate // 10 < g < b + rate // 10 for g in gaps):
            continue
        if min(abs(got - want) for want in intervals) > 1:
            problems.append("a click follows after %.2f ms, not %s" % (got, intervals))
    # Each of the script's clicks belongs to a flash that came in time and must be heard
    # within 40 ms of the clip's; one that the mixer may have started a chunk late is not
    # judged, where every click was heard and so tells which one it is.
    judged = []
    for n, m in enumerate(marks):
        if len(marks) == len(clicked) and clicked[n] == "mixed":
            continue
        nearest = min(clicks, key=lambda c: abs(m - c)) if clicks else None
        offset = (m - nearest) * 1000 / rate if nearest is not None else None
        if offset is None or abs(offset) > 40:
            problems.append("a flash was heard %s" % (
                "without a click" if offset is None else "%.1f ms from its click" % offset))
        else:
            judged.append(offset)
    if len(judged) < len(moments) * 2 // 3:
        problems.append("only %d flashes came in frames on time" % len(judged))
    if judged:
        report.append("picture to sound %.1f to %.1f ms" % (min(judged), max(judged)))
    print("; ".join(report))
    for p in problems:
        print("FAIL: %s Hz: %s" % (clip_rate, p))
    failed |= bool(problems)
sys.exit(1 if failed else 0)
PY
echo "1 passed, 0 failed"
