#!/usr/bin/env bash
# The media library's settings are read from an allegro.cfg in the folder that Kaxo starts in,
# as well as beside the program: here it names the freepats instruments, and the software
# synthesizer starts for MIDI.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
mkdir patches home
cp /etc/timidity/freepats.cfg patches/
ln -s /usr/share/midi/freepats/Tone_000 /usr/share/midi/freepats/Drum_000 patches/
printf '[sound]\npatches = %s\n' "$work/patches/freepats.cfg" >allegro.cfg
# A sound device that the synthesizer can play through, from a home folder of its own.
. "$tests/lib/capture.sh"
(cd home && capture_sound_to "$work/captured.wav")
cat >start.js <<'JS'
function Setup() { Stop(); }
function Loop() {}
JS
# See sound_capture.sh: the ALSA module's own allocations outlive its unloading.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
HOME=$work/home timeout -k 5 60 "$kaxo" -r start.js >stdout 2>stderr || { cat stdout stderr; exit 1; }
grep -q "FM\[DIGMID" stdout || { echo "FAIL: allegro.cfg was not read"; cat stdout; exit 1; }
tail -n 1 stdout | grep -qx "Kaxo OK" || { echo "FAIL: no Kaxo OK"; cat stdout; exit 1; }
echo "allegro.cfg read"
