#!/usr/bin/env bash
# The editor as a user meets it, in the real window with real keys: a new name gets the
# template, a mistake fails the run and comes back in a box, the mended script runs in a fresh
# interpreter several times, and F10 quits with nothing leaked.
set -u
kaxo=$1 dist=$2
work=$(mktemp -d)
pid=
xvfb=
trap 'kill $pid $xvfb 2>/dev/null; rm -rf "$work"' EXIT

# A display of its own: other tests' windows must not come between the pointer and the editor.
. "$(dirname "$0")/../lib/display.sh"
start_display
xvfb=$display_pid
trap 'kill $pid $xvfb 2>/dev/null; rm -rf "$work"' EXIT
cp "$dist/JSBOOT.ZIP" "$work/"
cd "$work"
fail() {
    echo "FAIL: $*"
    echo "--- stdout"; cat stdout
    echo "--- stderr"; cat stderr
    exit 1
}

# Keys reach a window once the pointer is over it. Every run (640 x 480) and every return to the
# editor (640 x 400) opens a new window, and the next key waits for it.
editor_window() { find_editor_window $pid || fail "no editor window"; }
run_window() { find_window $pid 640x480 || fail "no window for run $1"; }
keys() {
    xdotool key --delay 80 "$@"
    sleep 0.3
}
# Waits until standard output holds `count` exit reports.
reports() {
    for _ in $(seq 200); do
        [ "$(grep -c -E '^Kaxo (OK|ERROR)$' stdout)" -ge "$1" ] && return 0
        sleep 0.1
    done
    fail "no exit report number $1"
}

"$kaxo" new.js >stdout 2>stderr &
pid=$!
editor_window
[ -s new.js ] || fail "the template was not written before the first key"
unzip -p JSBOOT.ZIP jsboot/template.txt >template.txt
cmp -s new.js template.txt || fail "new.js is not the template"

# The window shows the cells in the console's colours: the status row light grey, the text
# black, the function-key labels light green.
import -window root -crop 640x400+0+0 shot.png
colours=$(convert shot.png -format '%[pixel:p{600,8}] %[pixel:p{600,300}] %[pixel:p{20,392}]' info:)
[ "$colours" = "srgb(170,170,170) srgb(0,0,0) srgb(85,255,85)" ] || fail "window colours: $colours"

keys space # "New file: Template loaded!"
keys ctrl+Home
xdotool type --delay 60 'oops('
keys Return F4
reports 1
grep -q 'SyntaxError' stdout || fail "the mistake did not fail the run"
[ "$(head -n 1 new.js)" = "oops(" ] || fail "F4 did not save the text"

# Mend: the mistake's line becomes one that tells whether a global of an earlier run is left.
editor_window
keys space ctrl+d
# A selection made with Shift and deleted whole: without Shift this leaves "xx" behind.
xdotool type --delay 60 'xxx'
keys shift+Home BackSpace
xdotool type --delay 60 'Println("left over: " + typeof leftover); leftover = 1;'
rounds=4
for round in $(seq $rounds); do
    keys F4
    run_window $round
    keys Escape # ends the run
    reports $((round + 1))
    editor_window
done
keys F10
# The leak check at the end takes its time on a busy machine.
end=$((SECONDS + 60))
while [ $SECONDS -lt $end ] && kill -0 $pid 2>/dev/null; do sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "F10 did not quit"
wait $pid
status=$?
[ $status -eq 0 ] || fail "exit status $status (leaks or a crash)"

[ "$(grep -c '^left over: undefined' stdout)" -eq $rounds ] ||
    fail "every run must start with a fresh interpreter"
grep -q '^left over: number' stdout && fail "a run saw an earlier run's global"
grep -c -- '-=-=-=' JSLOG.TXT | grep -qx $((rounds + 1)) || fail "the log lacks a banner per run"
grep -q "runtime error:" stderr && fail "undefined behaviour"
# Every run of the mended script ends well.
[ "$(grep -c '^Kaxo OK$' stdout)" -eq $rounds ] || fail "the mended script did not run cleanly"
exit 0
