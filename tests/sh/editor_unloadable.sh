#!/usr/bin/env bash
# Files that are no text to edit: the editor, started on them in its real window, refuses at
# once with the system's kind of reason and ends, instead of reading an endless device or a
# FIFO for ever (or waiting for a FIFO's writer). Ordinary files still load, and a save through
# a name that has come to point at a device still writes into the device.
set -u
kaxo=$(realpath "$1") dist=$(realpath "$2")
work=$(mktemp -d)
pid=
writer=
. "$(dirname "$0")/../lib/display.sh"
start_display
trap 'kill $pid $writer $display_pid 2>/dev/null; rm -rf "$work"' EXIT
cp "$dist/JSBOOT.ZIP" "$work/"
cd "$work"

. "$(dirname "$0")/../lib/failures.sh"
# Files in the folder besides the ones named: a refusal must not leave a new script behind.
only() {
    [ "$(ls -A | sort | tr '\n' ' ')" = "$* " ] || fail "the folder holds $(ls -A | tr '\n' ' ')"
}
# refused NAME REASON: the editor ends by itself within a minute, the reason on standard error.
refused() {
    local name=$1 reason=$2 status
    timeout -k 5 60 "$kaxo" "$name" >stdout 2>stderr
    status=$?
    [ $status -eq 124 ] && { fail "the editor hangs"; return; }
    [ $status -eq 0 ] || fail "exit status $status"
    grep -q -x "$reason" stderr || fail "not refused with '$reason'"
    grep -q "Template loaded" stdout stderr && fail "the template was loaded"
}

mkfifo fifo
mkdir folder
# The smallest size that the editor refuses.
truncate -s 512M huge.js
while read -r label name reason; do
    refused "$name" "$reason"
done <<'EOF'
zeros /dev/zero Not a regular file
random /dev/urandom Not a regular file
fifo-without-writer fifo Not a regular file
folder folder Is a directory
huge-file huge.js File too large
EOF

# A writer that never stops: once refused, the FIFO has no reader and the writer ends.
label="fifo with an endless writer"
yes "endless line" >fifo &
writer=$!
refused fifo "Not a regular file"
for _ in $(seq 100); do
    kill -0 $writer 2>/dev/null || break
    sleep 0.1
done
kill -0 $writer 2>/dev/null && fail "the FIFO is still read"
wait $writer
writer=
only JSBOOT.ZIP fifo folder huge.js stderr stdout

# edited NAME [ACTION]: the script loads, ACTION (a command) runs once its window is there, a Z
# typed before its text is saved (F3), and F10 must then quit without asking.
edited() {
    "$kaxo" "$1" >stdout 2>stderr &
    pid=$!
    find_editor_window $pid || { fail "no editor window"; return; }
    ${2:-true}
    xdotool key --delay 80 Z F3 F10
    for _ in $(seq 300); do
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    kill -0 $pid 2>/dev/null && { fail "F10 did not quit: the save failed"; return; }
    wait $pid || fail "exit status $?"
    pid=
}

label="regular file"
printf 'old\n' >x.js
edited x.js
[ "$(cat x.js)" = Zold ] || fail "saved '$(cat x.js)'"

# The name points at a device only once the text is loaded: the save writes into the device
# and keeps the link.
label="save into a device"
printf 'old\n' >y.js
to_device() { ln -sf /dev/null y.js; }
edited y.js to_device
[ -L y.js ] && [ -c /dev/null ] || fail "the link or the device was replaced"

[ "$failures" -eq 0 ] || exit 1
echo "all checks passed"
