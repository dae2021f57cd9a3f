# A display of the test's own, so that its keys and pointer moves reach only its window.
# Tests start at once, so a free number may be taken between looking and starting: the display
# is ours only once its lock file names our server.
start_display() {
    local n=200
    for _ in $(seq 50); do
        while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
        Xvfb ":$n" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
        display_pid=$!
        for _ in $(seq 100); do
            kill -0 "$display_pid" 2>/dev/null || break
            if [ "$(tr -d ' ' <"/tmp/.X$n-lock" 2>/dev/null)" = "$display_pid" ] &&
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

# Waits until the program's window is mapped and puts the pointer over it.
wait_for_window() {
    window=$(timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1)
    [ -n "$window" ] || { echo "FAIL: no window named $1"; exit 1; }
    xdotool mousemove --window "$window" 10 10
}
