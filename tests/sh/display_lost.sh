# A program whose X server goes away while it draws ends at once with a message and status 1,
# in the run and in the editor, instead of crashing while the library shuts down under it.
. "$(dirname "$0")/../lib/common.sh"
. "$tests/lib/display.sh"

cat >draw.js <<'JS'
function Setup() { Println("READY"); }
function Loop() { ClearScreen(Color(0, 0, 64)); FilledCircle(100, 100, 24, Color(255, 200, 0)); }
JS
# lose LABEL ARGS...: starts the program on a display of its own, which then goes away.
lose() {
    label=$1
    shift
    start_display
    timeout -k 5 60 "$kaxo" "$@" >stdout 2>stderr &
    pid=$!
    find_window $pid "$size" || fail "$label: no window"
    kill "$display_pid"
    wait $pid
    status=$?
    expect_status 1
    expect_err "the connection to the display was lost"
    grep -q -E 'AddressSanitizer|runtime error|Segmentation' stderr && fail "$label: it crashed"
}
size=640x480 lose "run" -r draw.js
size=640x400 lose "editor" draw.js
finish
