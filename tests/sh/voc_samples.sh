#!/usr/bin/env bash
# VOC files as ffmpeg and sox write them, with several data blocks, in 8 and 16 bits, mono and
# stereo, from files and from ZIP entries: each Sample must have the length, rate and every value
# that ffmpeg decodes from the same file.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
cp "$tests/lib/check.js" .
fail() { echo "FAIL: $*"; exit 1; }

sine() { ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=$1" "${@:2}"; }
sine 0.05 -ar 44100 -c:a pcm_u8 u8.voc
sine 0.05 -ar 22050 -ac 2 -c:a pcm_u8 u8_stereo.voc
sine 0.05 -ar 22050 -c:a pcm_s16le s16.voc
sine 0.05 -ar 22050 -ac 2 -c:a pcm_s16le s16_stereo.voc
sine 1 -ar 11025 -c:a pcm_u8 long.voc
# sox writes 16-bit sound with its length 8 bytes short, and 8-bit stereo with an extended block.
tone() { sox -n -r "$1" -b "$2" -c "$3" "$4" synth 0.1 sine 300; }
tone 22050 16 2 sox16_stereo.voc
tone 8000 16 1 sox16.voc
tone 11025 8 1 sox8.voc
tone 44100 8 2 sox8_stereo.voc
zip -q sounds.zip u8.voc s16_stereo.voc
# A file cut inside its second block is damaged.
head -c 1500 u8.voc >cut.voc

names="u8.voc u8_stereo.voc s16.voc s16_stereo.voc long.voc sounds.zip=u8.voc sounds.zip=s16_stereo.voc"
names+=" sox16_stereo.voc sox16.voc sox8.voc sox8_stereo.voc"
cat >voc.js <<'JS'
Include("check.js");
function Setup() {
    var names = ARGS[1].split(" ");
    for (var n = 0; n < names.length; n++) {
        var s = new Sample(names[n]);
        var values = [];
        for (var i = 0; i < s.length; i++) {
            var v = s.Get(i);
            values.push(s.stereo ? v[0] + "," + v[1] : v[0]);
        }
        Println("SAMPLE " + names[n] + " " + s.length + " " + s.frequency + " " + s.bits + " " +
                s.stereo + " " + values.join(" "));
    }
    CheckThrows(function () { new Sample("cut.voc"); }, "Can't load sample 'cut.voc'");
    Pass();
}
function Loop() {}
JS
timeout -k 5 60 "$kaxo" -s -r voc.js "$names" >stdout 2>stderr || { cat stdout stderr; fail "the script"; }
grep -qx "TEST END" stdout || { cat stdout stderr; fail "the script"; }

python3 - <<'PY'
import subprocess, sys

failures = []
for line in open("stdout"):
    if not line.startswith("SAMPLE "):
        continue
    name, length, rate, bits, stereo, *values = line.split()[1:]
    path = name.split("=")[-1]
    probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=sample_rate,channels",
                            "-of", "default=noprint_wrappers=1", path],
                           capture_output=True, text=True, check=True).stdout
    info = dict(l.split("=") for l in probe.split())
    channels = int(info["channels"])
    raw_format = "u8" if bits == "8" else "s16le"
    raw = subprocess.run(["ffmpeg", "-loglevel", "error", "-i", path, "-f", raw_format, "-"],
                         capture_output=True, check=True).stdout
    if bits == "8":
        decoded = list(raw)
    else:  # the library keeps 16-bit values unsigned, with silence at 0x8000
        decoded = [(int.from_bytes(raw[i:i + 2], "little", signed=True) + 0x8000) for i in range(0, len(raw), 2)]
    frames = len(decoded) // channels
    if channels == 2:
        want = [f"{decoded[2 * i]},{decoded[2 * i + 1]}" for i in range(frames)]
    else:
        want = [str(v) for v in decoded]
    print(f"{name}: {length} samples at {rate} Hz, {bits} bits, stereo {stereo}; ffmpeg: {frames} at {info['sample_rate']} Hz")
    if int(length) != frames:
        failures.append(f"{name}: {length} samples, ffmpeg decodes {frames}")
    if abs(int(rate) - int(info["sample_rate"])) > 1:
        failures.append(f"{name}: {rate} Hz, ffmpeg says {info['sample_rate']}")
    if (stereo == "true") != (channels == 2):
        failures.append(f"{name}: stereo {stereo} for {channels} channels")
    if values != want:
        wrong = next(i for i, (a, b) in enumerate(zip(values, want)) if a != b) if len(values) == len(want) else "count"
        failures.append(f"{name}: values differ from ffmpeg's (first at {wrong})")
if failures:
    sys.exit("FAIL: " + "; ".join(failures))
PY
echo "1 passed, 0 failed"
