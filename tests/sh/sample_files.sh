#!/usr/bin/env bash
# Sound files in the variants that sox, ffmpeg and hand-made RIFF give users, loaded as `Sample`
# from a path and from a ZIP entry. A file marked "load" must have the rate, channels and bits
# that ffprobe reads and every value that sox decodes from it (ffmpeg where sox reads none); a
# file marked "refuse" must throw the class's message, both ways. VOC and WAV files hold 8 or 16
# bits of plain samples in one or two channels; everything else is refused, and so is every file
# cut short.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
mkdir files
cd files

# sox dithers with a seed of its own in every run unless asked to repeat itself (-R): some tails
# of its VOC files below depend on the values of their last samples.
tone() { sox -V1 -R -n "${@:2}" "$1" synth "${duration:-0.05}" sine 440 vol 0.5; }
ff() { ffmpeg -nostdin -loglevel error -f lavfi -i "sine=frequency=440:duration=0.05" "${@:2}" "$1"; }

# name, what is wanted, and how the file is made ("@" stands for its name). The sox-tail files are
# sox's 16-bit VOC files whose tail after their short block begins with a byte of a known kind of
# block: sound, typed sound, text, silence; the pipe files have the unknown length of the sound
# that ffmpeg leaves when it cannot go back; the half-frame files end in half a frame; after the
# sound of id3v1 and list-cut come a tag outside the RIFF chunk and a note cut short.
cat >../table.txt <<'TABLE'
sox-u8-8000.voc        load    tone @ -r 8000 -b 8 -c 1
sox-u8-11025.voc       load    tone @ -r 11025 -b 8 -c 1
sox-u8-44100.voc       load    tone @ -r 44100 -b 8 -c 1
sox-u8-96000.voc       load    tone @ -r 96000 -b 8 -c 1
sox-u8-stereo-8000.voc load    tone @ -r 8000 -b 8 -c 2
sox-u8-stereo-48000.voc load   tone @ -r 48000 -b 8 -c 2
sox-u8-stereo-96000.voc load   tone @ -r 96000 -b 8 -c 2
sox-s16-8000.voc       load    tone @ -r 8000 -b 16 -c 1
sox-s16-22050.voc      load    tone @ -r 22050 -b 16 -c 1
sox-s16-96000.voc      load    tone @ -r 96000 -b 16 -c 1
sox-s16-stereo-11025.voc load  tone @ -r 11025 -b 16 -c 2
sox-s16-stereo-96000.voc load  tone @ -r 96000 -b 16 -c 2
sox-unsigned.voc       load    tone @ -r 16000 -b 8 -e unsigned-integer -c 1
sox-signed.voc         load    tone @ -r 16000 -b 16 -e signed-integer -c 2
sox-a-law.voc          load    tone @ -r 8000 -b 8 -e a-law -c 1
sox-u-law.voc          load    tone @ -r 8000 -b 8 -e u-law -c 2
sox-signed-8.voc       load    tone @ -r 8000 -b 8 -e signed-integer -c 1
sox-tail-sound.voc     load    sox -R -n -r 48000 -b 16 -c 1 @ synth 0.05 sine 1000 vol 0.5
sox-tail-typed.voc     load    sox -D -n -r 11025 -b 16 -c 2 @ synth 0.02 sine 300 vol 0.7
sox-tail-text.voc      load    sox -D -n -r 22050 -b 16 -c 1 @ synth 0.01 sine 300 vol 0.5
sox-tail-silence.voc   load    sox -D -n -r 8000 -b 16 -c 2 @ synth 0.02 sine 440 vol 0.5
ffmpeg-u8.voc          load    ff @ -ar 22050 -c:a pcm_u8
ffmpeg-u8-stereo.voc   load    ff @ -ar 44100 -ac 2 -c:a pcm_u8
ffmpeg-s16.voc         load    ff @ -ar 32000 -c:a pcm_s16le
ffmpeg-s16-stereo.voc  load    ff @ -ar 48000 -ac 2 -c:a pcm_s16le
ffmpeg-long.voc        load    ffmpeg -nostdin -v error -f lavfi -i sine=duration=1 -ar 11025 -c:a pcm_u8 @
ffmpeg-a-law.voc       refuse  ff @ -ar 8000 -c:a pcm_alaw
ffmpeg-u-law.voc       refuse  ff @ -ar 8000 -c:a pcm_mulaw
cut.voc                refuse  head -c -20 sox-s16-22050.voc >@
sox-u8.wav             load    tone @ -r 8000 -b 8 -c 1
sox-u8-stereo.wav      load    tone @ -r 44100 -b 8 -c 2
sox-s16.wav            load    tone @ -r 22050 -b 16 -c 1
sox-s16-stereo.wav     load    tone @ -r 96000 -b 16 -c 2
sox-u8-odd.wav        load    duration=0.0011 tone @ -r 8000 -b 8 -c 1
sox-s24.wav            refuse  tone @ -r 44100 -b 24 -c 1
sox-s32.wav            refuse  tone @ -r 44100 -b 32 -c 2
sox-float.wav          refuse  tone @ -r 44100 -e floating-point -b 32 -c 1
sox-a-law.wav          refuse  tone @ -r 8000 -e a-law -c 1
sox-u-law.wav          refuse  tone @ -r 8000 -e u-law -c 1
sox-ima-adpcm.wav      refuse  tone @ -r 8000 -e ima-adpcm -c 1
sox-ms-adpcm.wav       refuse  tone @ -r 8000 -e ms-adpcm -c 2
sox-gsm.wav            refuse  tone @ -r 8000 -e gsm-full-rate -c 1
sox-3-channels.wav     refuse  tone @ -r 8000 -b 16 -c 3
ffmpeg-u8.wav          load    ff @ -ar 11025 -c:a pcm_u8
ffmpeg-s16-stereo.wav  load    ff @ -ar 44100 -ac 2 -c:a pcm_s16le
ffmpeg-bitexact.wav    load    ff @ -ar 8000 -c:a pcm_s16le -bitexact
ffmpeg-peak.wav        load    ff @ -ar 8000 -c:a pcm_s16le -write_peak on
ffmpeg-peak-only.wav   refuse  ff @ -ar 8000 -c:a pcm_s16le -write_peak only
ffmpeg-bext.wav        load    ff @ -ar 8000 -c:a pcm_s16le -write_bext 1 -metadata comment=tone
ffmpeg-extensible-u8.wav load  ff @ -ar 11025 -c:a pcm_u8 -af aformat=channel_layouts=DL+DR
ffmpeg-extensible.wav  load    ff @ -ar 22050 -c:a pcm_s16le -af aformat=channel_layouts=DL+DR
ffmpeg-s24.wav         refuse  ff @ -ar 44100 -c:a pcm_s24le
ffmpeg-s32.wav         refuse  ff @ -ar 44100 -c:a pcm_s32le
ffmpeg-f32.wav         refuse  ff @ -ar 44100 -c:a pcm_f32le
ffmpeg-f64.wav         refuse  ff @ -ar 44100 -c:a pcm_f64le
ffmpeg-a-law.wav       refuse  ff @ -ar 8000 -c:a pcm_alaw
ffmpeg-u-law.wav       refuse  ff @ -ar 8000 -c:a pcm_mulaw
ffmpeg-ima-adpcm.wav   refuse  ff @ -ar 8000 -c:a adpcm_ima_wav
ffmpeg-rf64.wav        refuse  ff @ -ar 8000 -c:a pcm_s16le -rf64 always
ffmpeg-6-channels.wav  refuse  ff @ -ar 8000 -c:a pcm_s16le -ac 6
format-last.wav        load    riff sox-s16-stereo.wav @ LIST:odd data fmt
list-first.wav         load    riff sox-u8.wav @ LIST:odd fmt LIST:even data
fact.wav               load    riff sox-s16.wav @ fmt fact data
odd-data-padded.wav    load    riff sox-u8-odd.wav @ fmt data LIST:odd
odd-data-at-end.wav    load    riff sox-u8-odd.wav @ fmt data:nopad
junk-after.wav         load    riff sox-u8-stereo.wav @ fmt data JUNK
id3v1.wav              load    riff sox-s16-stereo.wav @ fmt data ID3v1
list-cut.wav           load    riff sox-u8.wav @ fmt LIST:odd data LIST:cut
half-frame.wav         load    riff sox-u8-stereo.wav @ fmt data:short
half-frame16.wav       load    riff sox-s16-stereo.wav @ fmt data:short
ffmpeg-pipe.wav        load    ff - -ar 8000 -c:a pcm_s16le -f wav | cat >@
ffmpeg-pipe-list.wav   load    ff - -ar 8000 -ac 2 -c:a pcm_u8 -f wav -metadata title=tone | cat >@
no-format.wav          refuse  riff sox-s16.wav @ data
no-data.wav            refuse  riff sox-s16.wav @ fmt LIST:odd
cut.wav                refuse  head -c -20 sox-s16.wav >@
cut-format.wav         refuse  head -c 30 sox-s16.wav >@
rate-0.wav             refuse  wav_rate sox-s16.wav @ 0
rate-beyond-int.wav    refuse  wav_rate sox-s16.wav @ 2147483648
TABLE

# A copy of a WAV file with another rate in its format chunk (ffmpeg refuses both above).
wav_rate() {
    python3 - "$@" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
struct.pack_into("<I", data, data.find(b"fmt ") + 12, int(sys.argv[3]))
open(sys.argv[2], "wb").write(data)
PY
}

riff() { python3 "$tests/lib/riff_chunks.py" "$@"; }

while read -r name want command; do
    eval "${command//@/$name}"
done <../table.txt
zip -q ../files.zip ./*
cd ..

cat >load.js <<'JS'
function Setup() {
    var out = new File("results.txt", "w");
    ARGS[1].split(" ").forEach(function (name) {
        ["files/" + name, "files.zip=" + name].forEach(function (path) {
            var s, text;
            try {
                s = new Sample(path);
                var values = [];
                for (var i = 0; i < s.length; i++) values.push(s.Get(i).join(","));
                text = [s.frequency, s.stereo ? 2 : 1, s.bits].join(",") + " " + values.join(" ");
            } catch (e) {
                text = "threw " + String(e.message !== undefined ? e.message : e);
            }
            out.WriteString(name + " " + path + " " + text + "\n");
        });
    });
    out.Close();
    Stop();
}
function Loop() {}
JS
names=$(awk '{print $1}' table.txt | tr '\n' ' ')
timeout -k 5 100 "$kaxo" -s -r load.js "${names% }" >stdout 2>&1 || { cat stdout; exit 1; }
grep -q 'Kaxo OK' stdout || { cat stdout; exit 1; }

python3 - <<'PY'
import subprocess, sys

want = {line.split()[0]: line.split()[1] for line in open("table.txt")}
results = {}
for line in open("results.txt"):
    name, path, rest = line.rstrip("\n").split(" ", 2)
    results.setdefault(name, []).append((path, rest))

def judged(name):
    """The shape that ffprobe reads and the values that sox decodes, stored as the class keeps
    them: unsigned, 16-bit silence at 0x8000."""
    path = "files/" + name
    probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                            "stream=sample_rate,channels,bits_per_sample", "-of", "csv=p=0", path],
                           check=True, capture_output=True, text=True).stdout.strip()
    rate, channels, bits = map(int, probe.split(","))
    encoding = ["-e", "unsigned-integer", "-b", "8"] if bits == 8 else ["-e", "signed-integer", "-b", "16"]
    # sox reads no WAV file whose format chunk follows its sound: ffmpeg decodes those.
    sox = subprocess.run(["sox", "-V1", "-D", path, "-t", "raw", *encoding, "-"],
                         capture_output=True)
    raw = sox.stdout if sox.returncode == 0 else subprocess.run(
        ["ffmpeg", "-v", "error", "-i", path, "-f", "u8" if bits == 8 else "s16le", "-"],
        check=True, capture_output=True).stdout
    if bits == 8:
        values = list(raw)
    else:
        values = [int.from_bytes(raw[i:i + 2], "little") ^ 0x8000 for i in range(0, len(raw) - 1, 2)]
    frames = len(values) // channels
    pairs = [f"{values[i * channels]},{values[i * channels + channels - 1]}" for i in range(frames)]
    return f"{rate},{channels},{bits}", pairs

fails = []
for name, expected in want.items():
    got = results.get(name, [])
    if len(got) != 2:
        fails.append(f"{name}: {len(got)} results")
        continue
    if expected == "refuse":
        for path, rest in got:
            if rest != f"threw Can't load sample '{path}'":
                fails.append(f"{name}: {path} gave {rest[:80]}, not the class's message")
        continue
    shape, pairs = judged(name)
    for path, rest in got:
        if rest.startswith("threw"):
            fails.append(f"{name}: {path} {rest}")
            continue
        ours, *values = rest.split(" ")
        if ours != shape:
            fails.append(f"{name}: {path} loads as {ours}, ffprobe reads {shape}")
        elif values != pairs:
            first = next((i for i, (a, b) in enumerate(zip(values, pairs)) if a != b), None)
            fails.append(f"{name}: {path} has {len(values)} samples, sox decodes {len(pairs)}"
                         + (f", first difference at {first}" if first is not None else ""))
for f in fails:
    print("FAIL:", f)
print(f"{len(want) - len({f.split(':')[0] for f in fails})} of {len(want)} files as judged")
sys.exit(1 if fails else 0)
PY
