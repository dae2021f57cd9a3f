# A sound server of the test's own, paced in real time: a PulseAudio daemon in a folder of its
# own (inside the test's scratch folder `work` when there is one), which no other server or
# test shares, with ALSA's default device pointed at it for the
# programs that the test starts. Usage: start_pulse SINK...; makes a null sink of each name,
# whose sound `parec -d SINK.monitor` records, sets `pulse` to the daemon's process, for the
# caller to end, and exports what the programs need to find it (a program plays to the sink
# that PULSE_SINK names).
start_pulse() {
    local folder
    folder=$(mktemp -d -p "${work:-${TMPDIR:-/tmp}}")
    mkdir -p "$folder/runtime"
    {
        for sink in "$@"; do
            echo "load-module module-null-sink sink_name=$sink rate=44100"
        done
        echo "load-module module-native-protocol-unix auth-anonymous=1"
    } >"$folder/server.pa"
    XDG_RUNTIME_DIR=$folder/runtime PULSE_RUNTIME_PATH=$folder/runtime HOME=$folder \
        pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --log-level=error \
        --use-pid-file=no -F "$folder/server.pa" >"$folder/log" 2>&1 &
    pulse=$!
    export PULSE_SERVER=unix:$folder/runtime/native
    # A loaded machine may take a while to start the server; one that ended has failed.
    for _ in $(seq 300); do
        pactl info >/dev/null 2>&1 && break
        kill -0 "$pulse" 2>/dev/null || break
        sleep 0.1
    done
    if ! pactl info >/dev/null 2>&1; then
        echo "FAIL: the sound server did not start"
        cat "$folder/log"
        exit 1
    fi
    cat >"$folder/asound.conf" <<'CONF'
pcm.!default { type pulse }
ctl.!default { type pulse }
CONF
    export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$folder/asound.conf
}
