# An X server of the caller's own. The server takes the first free display number itself and
# writes it down once it accepts connections (-displayfd), so that servers started at the same
# moment, by tests of this run or of another, never end up sharing one: a number picked by
# looking for a free lock file can be taken by another server before ours starts, and the test
# then runs on a display that is not its own. Usage: start_xvfb [Xvfb options...]; sets
# xvfb to the server's process, for the caller to end, and exports DISPLAY.
start_xvfb() {
    local number_file number=
    number_file=$(mktemp)
    Xvfb -displayfd 3 -nolisten tcp "$@" 3>"$number_file" >/dev/null 2>&1 &
    xvfb=$!
    # A loaded machine may take many seconds to start a server; a server that ended has failed.
    for _ in $(seq 600); do
        [ "$(wc -l <"$number_file")" -ge 1 ] && number=$(head -n 1 "$number_file") && break
        kill -0 "$xvfb" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$number_file"
    if [ -z "$number" ]; then
        echo "FAIL: the X server did not start"
        exit 1
    fi
    export DISPLAY=":$number"
}
