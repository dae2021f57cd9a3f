# A display of the test's own, so that its keys and pointer moves reach only its window. The
# server does not reset when its last client leaves: a program started in that moment, as a test
# that starts one program after another does, would find its connection dropped.
# Tests start at once, so a free number may be taken between looking and starting: the display
# is ours only once its lock file names our server.
# The server repeats no keys (-r): on a loaded machine the tool that types may be held up between
# pressing a key and letting go of it for longer than the repeat delay, and a repeated F4 runs the
# script again behind the test's back.
start_display() {
    local n=200
    for _ in $(seq 50); do
        while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
        Xvfb ":$n" -screen 0 800x600x24 -nolisten tcp -noreset -r >/dev/null 2>&1 &
        display_pid=$!
        for _ in $(seq 100); do
            kill -0 "$display_pid" 2>/dev/null || break
            if [ "$(tr -d ' ' 2>/dev/null <"/tmp/.X$n-lock")" = "$display_pid" ] &&
                DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
                trap 'kill $display_pid 2>/dev/null; rm -rf "$work"' EXIT
                export DISPLAY=":$n"
                return 0
            fi
            sleep 0.05
        done
        kill "$display_pid" 2>/dev/null
        n=$((n + 1))
    done
    echo "FAIL: no display"
    exit 1
}

# Waits for a visible window of the size $2 (such as 640x480) while the program (process $1)
# runs, and puts the pointer over it, so that the next keys reach that window and no other; false
# when the program ends first or after a minute. Every run and every return to the editor opens
# a window of its own, so a key sent before the window it is meant for is there is lost, and a
# fixed pause long enough on a quiet machine is too short on a busy one.
find_window() {
    local end=$((SECONDS + 60)) w
    while [ $SECONDS -lt $end ]; do
        kill -0 "$1" 2>/dev/null || return 1
        for w in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
            if xdotool getwindowgeometry "$w" 2>/dev/null | grep -q "Geometry: $2\$"; then
                xdotool mousemove --window "$w" 10 10
                sleep 0.3
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# The editor's window is the visible one of 640 x 400 pixels.
find_editor_window() { find_window "$1" 640x400; }

# Waits until the program's window is mapped and puts the pointer over it.
wait_for_window() {
    window=$(timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1)
    [ -n "$window" ] || { echo "FAIL: no window named $1"; exit 1; }
    xdotool mousemove --window "$window" 10 10
}
