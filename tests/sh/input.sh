# Real keys and pointer moves reach Input() as events; an error in Input() does not stop the
# frames; Escape ends the run.
. "$(dirname "$0")/../lib/common.sh"
. "$tests/lib/display.sh"
start_display

cat >input.js <<'JS'
var frames = 0, failed = false;
function Setup() { SetFramerate(5); Println("READY"); }
function Loop() { if (++frames > 3000) { Println("TOO LONG"); Stop(); } }
function Input(e) {
    Println("EVENT key=" + e.key + " x=" + e.x + " y=" + e.y + " buttons=" + e.buttons +
            " ticks=" + (typeof e.ticks));
    if (!failed && e.key == -1) { failed = true; throw new Error("first mouse event"); }
}
JS
timeout -k 5 60 "$kaxo" -r input.js >stdout 2>stderr &
pid=$!
for _ in $(seq 200); do grep -q READY stdout 2>/dev/null && break; sleep 0.05; done
wait_for_window kaxo
# Each change waits until Input() has seen the one before: the program looks at the pointer once
# a frame, and frames come slowly on a busy machine, so two quick moves would make one event.
seen() {
    for _ in $(seq 300); do
        grep -q -F -- "$1" stdout && return 0
        sleep 0.1
    done
    fail "Input() never saw: $1"
}
seen "EVENT key=-1 x=10 y=10 "
xdotool mousemove --window "$window" 100 120
seen "EVENT key=-1 x=100 y=120 "
xdotool key --window "$window" a
seen "EVENT key=353 "
# Ctrl+Enter comes as the Enter key's scan code with a line feed (0x430A), not a return, also
# when Ctrl is let go before the next frame reads the key (a quick tap at 5 frames a second).
xdotool key --window "$window" ctrl+Return
seen "EVENT key=17162 "
xdotool mousemove --window "$window" 200 220
seen "EVENT key=-1 x=200 y=220 "
xdotool key --window "$window" Escape
wait $pid
status=$?

label="input"
expect_status 0
expect_out "EVENT key=353 x="          # scan code 1 (A) << 8 | 'a'
expect_out "EVENT key=15131 "          # Escape: scan code 59 << 8 | 27, delivered before the end
expect_out ">>> Error calling Input(): Error: first mouse event"
grep -q "EVENT key=-1 x=200 y=220" stdout || fail "a pointer move after the error was not delivered"
grep -q "ticks=number" stdout || fail "event without ticks"
grep -q "TOO LONG" stdout && fail "Escape did not end the run"
expect_last "Kaxo ERROR"   # the Input() error stays the last error
finish
