# The editor in a real terminal (tmux), as a user of the DOS program has it: a file without
# the write bit has DOS's read-only attribute, which holds for every user, the super-user too:
# saving it is refused with the system's reason and the file stays as it was. After the editor
# ends, the shell goes on at the start of a line.
. "$(dirname "$0")/../../lib/common.sh"
touch stdout stderr
command -v tmux >/dev/null || { fail "tmux is missing"; finish; }

printf 'keep me\n' >ro.js
chmod 0444 ro.js
session="kaxo-editor-$$"
socket="$work/tmux.socket"
tmux_() { tmux -S "$socket" "$@"; }
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT
tmux_ new-session -d -s "$session" -x 80 -y 30 \
    "cd '$work' && '$kaxo' ro.js; echo END-OF-EDITOR; sleep 60"
screen() { tmux_ capture-pane -p -t "$session"; }
# wait_for TEXT: until the terminal shows TEXT, at most half a minute.
wait_for() {
    for _ in $(seq 300); do
        screen | grep -q -F -- "$1" && return 0
        sleep 0.1
    done
    return 1
}

label="read-only file"
wait_for "Kaxo V1.11" || fail "$label: the editor did not start: $(screen)"
tmux_ send-keys -t "$session" X F3
wait_for "Permission denied" || fail "$label: saving was not refused: $(screen)"
[ "$(cat ro.js)" = "keep me" ] || fail "$label: the file became '$(cat ro.js)'"
[ "$(stat -c %a ro.js)" = 444 ] || fail "$label: the file's mode became $(stat -c %a ro.js)"

label="quitting"
tmux_ send-keys -t "$session" Escape F10
wait_for "really QUIT" || fail "$label: no question: $(screen)"
tmux_ send-keys -t "$session" y
wait_for "END-OF-EDITOR" || fail "$label: the editor did not end: $(screen)"
screen | grep -q -x "END-OF-EDITOR" ||
    fail "$label: the shell did not go on at the start of a line: $(screen | grep -n END-OF-EDITOR)"
[ "$(cat ro.js)" = "keep me" ] || fail "$label: the file became '$(cat ro.js)'"
finish
