# Sound that the program plays goes to a file: ALSA's default device, for a program started
# with HOME set to the current folder, becomes a WAV file over a null device.
capture_sound_to() {
    cat >.asoundrc <<CONF
pcm.!default {
    type file
    slave.pcm "null"
    file "$1"
    format "wav"
}
CONF
}
