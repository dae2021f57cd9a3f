# Sourced by MIDI shell tests after scratch.sh: the media library's software synthesizer is the
# MIDI device, with the freepats instruments, which it finds beside the list that names them,
# and its sound goes to the file that `capture_sound_to` names (capture.sh).
# `run_with_synth SCRIPT` runs the script and fails the test when the synthesizer did not start.
mkdir patches
cp /etc/timidity/freepats.cfg patches/
ln -s /usr/share/midi/freepats/Tone_000 /usr/share/midi/freepats/Drum_000 patches/
printf '[sound]\npatches = %s\n' "$work/patches/freepats.cfg" >allegro.cfg
. "$tests/lib/capture.sh"

run_with_synth() {
    # See sound_capture.sh: the ALSA module's own allocations outlive its unloading.
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" HOME=$work timeout -k 5 60 "$kaxo" -r "$1" \
        >stdout 2>stderr || { cat stdout stderr; exit 1; }
    grep -q "FM\[DIGMID" stdout || { echo "FAIL: the software synthesizer did not start"; cat stdout; exit 1; }
}
