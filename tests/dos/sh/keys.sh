# Real keys reach Input() unchanged in the DOS program, Ctrl+Enter included, with an unsigned
# tick count; Escape ends the run.
. "$(dirname "$0")/../../lib/common.sh"
. "$tests/lib/display.sh"
start_display

cat >keys.js <<'JS'
var frames = 0;
function Setup() { Println("READY"); }
function Loop() { if (++frames > 3000) { Println("TOO LONG"); Stop(); } }
function Input(e) {
    if (e.key != -1) Println("EVENT key=" + e.key + " ticks=" + (e.ticks >= 0));
}
JS
rm -f JSLOG.TXT
timeout -k 5 60 "$kaxo" -r keys.js >stdout 2>stderr &
pid=$!
for _ in $(seq 200); do grep -q READY JSLOG.TXT 2>/dev/null && break; sleep 0.05; done
wait_for_window KAXO.EXE
sleep 0.3
xdotool key --window "$window" a
sleep 0.3
xdotool key --window "$window" ctrl+Return
sleep 0.3
xdotool key --window "$window" Escape
wait $pid
status=$?

label="keys"
expect_status 0
expect_last "Kaxo OK"
grep -q "EVENT key=353 ticks=true" JSLOG.TXT || fail "$label: no event for the key a"
grep -q "EVENT key=17165 " JSLOG.TXT || fail "$label: Ctrl+Enter did not arrive as 0x430D"
grep -q "EVENT key=17162 " JSLOG.TXT && fail "$label: Ctrl+Enter was remapped"
grep -q "TOO LONG" JSLOG.TXT && fail "$label: Escape did not end the run"
grep -q "EVENT" stdout && fail "$label: script output on standard output"
finish
