#!/usr/bin/env bash
# The "Kaxo GL" window as a user sees it: what glFlush shows, what glFinish leaves unshown, and
# the turning cube of the example, captured from a display of its own (no other window may
# cover it) and judged by ImageMagick.
set -euo pipefail
kaxo=$1 dist=$2
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
pid=
xvfb=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cp "$dist/JSBOOT.ZIP" "$work/"
cd "$work"
. "$here/tests/lib/preload.sh"

. "$here/tests/lib/xvfb.sh"
start_xvfb -screen 0 1024x768x24

fail() {
    echo "FAIL: $*"
    echo "--- stdout"; cat stdout 2>/dev/null || true
    echo "--- stderr"; cat stderr 2>/dev/null || true
    exit 1
}

# Waits until standard output has a line, or the program has ended.
wait_for() {
    for _ in $(seq 600); do
        grep -q -x "$1" stdout && return 0
        kill -0 "$pid" 2>/dev/null || fail "the program ended before $1"
        sleep 0.1
    done
    fail "no $1"
}

window() {
    local id
    id=$(xdotool search --name '^Kaxo GL$' | tail -n 1)
    [ -n "$id" ] || fail "no window named Kaxo GL"
    echo "$id"
}

# The colour of one pixel of a capture, as RRGGBB.
pixel() {
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/.*#\([0-9A-F]\{6\}\).*/\1/p'
}

# Captures the window into a file until the middle of it shows one of the colours named, for at
# most 30 seconds, and prints the colour last captured. A frame that the program has sent is in
# the picture once the X server has drawn it, which a loaded machine delays.
capture_until() {
    local file=$1 colour wanted
    shift
    for _ in $(seq 150); do
        import -window "$id" "$file"
        colour=$(pixel "$file" 320 240)
        for wanted in "$@"; do [ "$colour" = "$wanted" ] && break 2; done
        sleep 0.2
    done
    echo "$colour"
}

cat >flush.js <<'JS'
var phase = 0;
function Fill(r, g, b) {
    glClearColor(r, g, b, 1);
    glClear(GL.COLOR_BUFFER_BIT);
}
function Setup() {
    glInit();
    Fill(1, 0, 0);
    glFlush();
    Fill(0, 1, 0);
    glFinish();
    Println("RED SHOWN");
}
function Loop() {
    if (phase === 0 && FileExists("next")) {
        phase = 1;
        glFlush();
        Println("GREEN SHOWN");
    }
    if (phase === 1 && FileExists("done")) Stop();
}
JS
"$kaxo" -r flush.js >stdout 2>stderr &
pid=$!
wait_for "RED SHOWN"
id=$(window)
geometry=$(xdotool getwindowgeometry "$id" | sed -n 's/ *Geometry: //p')
[ "$geometry" = "640x480" ] || fail "window geometry $geometry"
# The first frame shown must be the flushed one, and it must stay while the finished one is
# held back.
colour=$(capture_until red.png FF0000 00FF00)
[ "$colour" = FF0000 ] || fail "the first frame shown is $colour, not the flushed one"
sleep 0.5
import -window "$id" red.png
[ "$(pixel red.png 320 240)" = FF0000 ] || fail "glFinish showed a frame: $(pixel red.png 320 240)"
touch next
wait_for "GREEN SHOWN"
colour=$(capture_until green.png 00FF00)
[ "$colour" = 00FF00 ] || fail "glFlush did not show the frame: $colour"
touch done
status=0
wait "$pid" || status=$?
pid=
# The run cannot be repeated key for key; one whose leak check faulted at its exit still showed
# what is judged here.
if [ $status -ne 0 ] && leak_checker_faulted stderr; then
    echo "note: the leak checker faulted at the end of the flush run; its leaks went unchecked"
    status=0
fi
[ $status -eq 0 ] || fail "exit status $status"
[ "$(tail -n 1 stdout)" = "Kaxo OK" ] || fail "the run did not end with Kaxo OK"

# The example: lit, textured and turning.
"$kaxo" -r "$here/examples/gl_cube.js" >stdout 2>stderr &
pid=$!
timeout 60 xdotool search --sync --onlyvisible --name '^Kaxo GL$' >/dev/null ||
    fail "no window named Kaxo GL"
id=$(window)
# The first frames may come late on a loaded machine: the picture is judged once it is drawn,
# and the turn between two pictures taken at least a second apart.
colours=0
for _ in $(seq 60); do
    import -window "$id" cube1.png
    colours=$(convert cube1.png -format %k info:)
    [ "$colours" -gt 500 ] && break
    sleep 0.5
done
[ "$colours" -gt 500 ] || fail "a flat picture: $colours colours"
background=$(pixel cube1.png 5 5)
centre=$(pixel cube1.png 320 240)
[ "$centre" != "$background" ] || fail "nothing drawn in the middle"
changed=0
for _ in $(seq 30); do
    sleep 1
    import -window "$id" cube2.png
    changed=$(compare -metric AE cube1.png cube2.png null: 2>&1 || true)
    [ "${changed%%.*}" -gt 1000 ] && break
done
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
[ "${changed%%.*}" -gt 1000 ] || fail "the cube did not turn: $changed pixels changed"
echo "PASS"
