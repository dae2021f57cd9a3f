#!/usr/bin/env bash
# On a display without the GL extension, glInit throws and everything else runs as usual: the
# shapes, the queries and a script that never uses the GL.
set -euo pipefail
kaxo=$1 dist=$2
tests_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cp "$dist/JSBOOT.ZIP" "$work/"
cd "$work"
. "$tests_dir/lib/preload.sh"

. "$tests_dir/lib/xvfb.sh"
start_xvfb -screen 0 1024x768x24 -extension GLX

fail() {
    echo "FAIL: $*"
    echo "--- stdout"; cat stdout
    echo "--- stderr"; cat stderr
    exit 1
}

cat >gl.js <<'JS'
function Setup() {
    try {
        glInit();
        Println("OPENED");
    } catch (e) {
        Println("THROWN " + e.message);
    }
    glutSolidSphere(1, 8, 8);
    glClear(GL.COLOR_BUFFER_BIT);
    Println("PIXELS " + glReadPixels(0, 0, 2, 1));
    glFlush();
    Stop();
}
function Loop() {}
JS
"$kaxo" -r gl.js >stdout 2>stderr || fail "exit status $?"
grep -q -x -E "THROWN (Failed to open GLFW window\.|Failed to initialize GLFW)" stdout ||
    fail "glInit did not throw the window's failure"
grep -q -x "PIXELS 0,0" stdout || fail "the GL calls after the failure"
[ "$(tail -n 1 stdout)" = "Kaxo OK" ] || fail "the run did not end with Kaxo OK"

cat >plain.js <<'JS'
var frames = 0;
function Setup() { FilledBox(0, 0, 10, 10, Color(255, 0, 0)); }
function Loop() { if (++frames === 3) { Println("FRAMES " + frames); Stop(); } }
JS
"$kaxo" -r plain.js >stdout 2>stderr || fail "exit status $?"
grep -q -x "FRAMES 3" stdout || fail "the plain script did not run"
[ "$(tail -n 1 stdout)" = "Kaxo OK" ] || fail "the plain script did not end with Kaxo OK"
echo "PASS"
