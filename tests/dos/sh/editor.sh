# The editor on the PC's text screen, driven by keys on standard input as a terminal sends them:
# typing, the grey cursor block, Ctrl+C as a key, saving, 25 and 50 rows, the frame of a dialog,
# and the round trip from the editor to a run and back, which starts a loaded module again.
. "$(dirname "$0")/../../lib/common.sh"
. "$(dirname "$0")/../../lib/display.sh"
start_display
cp "$KAXO_TEST_MODULES/counter.dxe" .

F3='\e[13~' F4='\e[14~' F10='\e[21~' GREY_DOWN='\eOB' CTRL_C='\x03' CTRL_L='\x0c' ESC='\e'
# edit KEYS ARGS...: runs the editor on the keys; the screen is left in screen.txt.
edit() {
    keys=$1
    shift
    rm -f screen.txt
    # shellcheck disable=SC2059
    printf "$keys" | KAXO_SCREEN=screen.txt timeout -k 5 60 "$kaxo" "$@" >stdout 2>stderr
    status=$?
}
expect_screen() { grep -q -F -- "$1" screen.txt || fail "$label: the screen lacks: $1"; }

printf 'line one\nline two\n' >e.js
label="typing and saving"; edit "X${GREY_DOWN}${GREY_DOWN}Y${CTRL_C}${F3}" e.js
expect_status 0
[ "$(printf 'Xline one\nline two\nY')" = "$(cat e.js)" ] || fail "$label: saved '$(cat e.js)'"
[ "$(wc -l <screen.txt)" -eq 26 ] || fail "$label: not 25 rows"
expect_screen "Kaxo V1.11   e.js"
expect_screen "0003/0002"

# F10 leaves a cleared screen behind, not the editor's last rows.
label="quitting"; edit "${F10}" e.js
expect_status 0
grep -q "keyboard input has ended" stderr && fail "$label: F10 did not end the editor"
[ "$(grep -c -v '^$' screen.txt)" -eq 1 ] || fail "$label: the screen was not cleared: $(cat screen.txt)"
grep -q -x "cursor 1 1" screen.txt || fail "$label: the cursor was left at $(grep cursor screen.txt)"

label="50 rows and a frame"; edit "${CTRL_L}" -l e.js
[ "$(wc -l <screen.txt)" -eq 51 ] || fail "$label: not 50 rows"
expect_screen "┌─────"
expect_screen "│ "
expect_screen "<Enter Line number, ENTER or ESC>"

cat >t.js <<'JS'
LoadLibrary("counter");
function Setup() { Println("INITS " + CounterInits() + " SHUTDOWNS " + CounterShutdowns()); Stop(); }
function Loop() {}
JS
label="round trip"; rm -f JSLOG.TXT; edit "${F4}${ESC}${F4}${F10}" t.js
expect_status 0
[ "$(grep -c -x "Kaxo OK" stdout)" -eq 2 ] || fail "$label: not two runs"
grep -q -x "INITS 1 SHUTDOWNS 0" JSLOG.TXT || fail "$label: the first run did not load the module"
grep -q -x "INITS 2 SHUTDOWNS 1" JSLOG.TXT || fail "$label: the module was not started again"
finish
