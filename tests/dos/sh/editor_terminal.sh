# The editor in a real terminal (tmux), as a user of the DOS program has it. Characters typed
# in the terminal's UTF-8 are those of the PC's code page 437 where it has them, and none where
# it has not. A file without the write bit has DOS's read-only attribute, which holds for every
# user, the super-user too: saving it is refused with the system's reason and the file stays as
# it was. After the editor ends, the shell goes on at the start of a line.
. "$(dirname "$0")/../../lib/common.sh"
touch stdout stderr
command -v tmux >/dev/null || { fail "tmux is missing"; finish; }

socket="$work/tmux.socket"
tmux_() { LC_ALL=C.UTF-8 tmux -u -S "$socket" "$@"; }
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT
screen() { tmux_ capture-pane -p -t "$session"; }
# wait_for TEXT: until the terminal shows TEXT, at most half a minute.
wait_for() {
    for _ in $(seq 300); do
        screen | grep -q -F -- "$1" && return 0
        sleep 0.1
    done
    return 1
}
# edit FILE: the editor on FILE in a terminal of 80 x 30, which afterwards prints a mark.
session=
edit() {
    session="kaxo-editor-${1%.js}"
    tmux_ new-session -d -s "$session" -x 80 -y 30 \
        "cd '$work' && '$kaxo' $1; echo END-OF-EDITOR; sleep 60"
    wait_for "Kaxo V1.11" || fail "$label: the editor did not start: $(screen)"
}
# The shell's mark after the editor ended, at the start of its line.
expect_end() {
    wait_for "END-OF-EDITOR" || fail "$label: the editor did not end: $(screen)"
    screen | grep -q -x "END-OF-EDITOR" ||
        fail "$label: the shell did not go on at the start of a line: $(screen | grep END-OF)"
}

label="characters of the code page"
printf 'text\n' >typed.js
edit typed.js
tmux_ send-keys -t "$session" -l 'äß€½ '
tmux_ send-keys -t "$session" F3
wait_for "äß½ text" || fail "$label: the screen lacks the typed characters: $(screen)"
wait_for "Kaxo V1.11   typed.js" || fail "$label: not saved: $(screen)"
# The euro sign is not in the code page: it types nothing.
want=$(python3 -c 'import sys; sys.stdout.write("äß½ text\n".encode("cp437").hex())')
[ "$(od -An -tx1 typed.js | tr -d ' \n')" = "$want" ] || fail "$label: saved $(od -An -tx1 typed.js)"
tmux_ send-keys -t "$session" F10
expect_end

label="read-only file"
printf 'keep me\n' >ro.js
chmod 0444 ro.js
edit ro.js
tmux_ send-keys -t "$session" X F3
wait_for "Permission denied" || fail "$label: saving was not refused: $(screen)"
[ "$(cat ro.js)" = "keep me" ] || fail "$label: the file became '$(cat ro.js)'"
[ "$(stat -c %a ro.js)" = 444 ] || fail "$label: the file's mode became $(stat -c %a ro.js)"
tmux_ send-keys -t "$session" Escape F10
wait_for "really QUIT" || fail "$label: no question: $(screen)"
tmux_ send-keys -t "$session" y
expect_end
[ "$(cat ro.js)" = "keep me" ] || fail "$label: the file became '$(cat ro.js)'"
finish
