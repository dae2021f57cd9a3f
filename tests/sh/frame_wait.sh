# A frame rate of one frame in decades waits that long after the first frame, in place of
# running unpaced or freezing for good; a key ends a wait that has lasted a second, so Escape
# reaches Input() and ends the run.
. "$(dirname "$0")/../lib/common.sh"
. "$tests/lib/display.sh"
start_display

for rate in 1e-9 1e-40; do
    label="SetFramerate($rate)"
    cat >wait.js <<JS
var frames = 0;
function Setup() { SetFramerate($rate); }
function Loop() { Println("FRAME " + ++frames); }
function Input(e) { Println("EVENT key=" + e.key); }
JS
    timeout -k 5 60 "$kaxo" -r wait.js >stdout 2>stderr &
    pid=$!
    wait_for_window kaxo
    for _ in $(seq 300); do grep -q "FRAME 1" stdout && break; sleep 0.1; done
    sleep 1.5
    grep -q "FRAME 2" stdout && fail "$label: a second frame came at once"
    xdotool key --window "$window" Escape
    wait $pid
    status=$?
    expect_status 0
    expect_out "EVENT key=15131"
    expect_last "Kaxo OK"
    [ "$(grep -c FRAME stdout)" -eq 2 ] || fail "$label: $(grep -c FRAME stdout) frames, want 2"
done
finish
