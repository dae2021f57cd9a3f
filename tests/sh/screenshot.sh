#!/usr/bin/env bash
# What a script draws is what the window shows: the X server's own picture of the window must
# hold the drawn colours at their places, blended ones included.
set -euo pipefail
kaxo=$1 dist=$2
lib=$(cd "$(dirname "$0")/../lib" && pwd)
work=$(mktemp -d)
pid= xvfb=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
# A display of its own, so that the only window on it is the program's.
. "$lib/xvfb.sh"
start_xvfb -screen 0 800x600x24
cp "$dist/JSBOOT.ZIP" .
cat >draw.js <<'JS'
var frames = 0;
function Setup() {
    ClearScreen(Color(0, 0, 64));
    FilledBox(10, 10, 109, 109, Color(255, 0, 0));
    FilledBox(60, 60, 159, 159, Color(0, 255, 0, 128));
    FilledCircle(300, 100, 50, Color(255, 255, 0));
    new Bitmap(20, 20, Color(255, 255, 255, 64)).DrawTrans(400, 300);
    TextXY(200, 400, "Kaxo", Color(255, 255, 255), -1);
}
function Loop() {
    if (++frames == 5) Println("READY");
    if (FileExists("shot.done") || frames > 600) Stop();
}
JS
timeout -k 5 60 "$kaxo" -r draw.js >stdout 2>stderr &
pid=$!
for _ in $(seq 200); do grep -q READY stdout 2>/dev/null && break; sleep 0.1; done
grep -q READY stdout || { echo "FAIL: the script did not start"; cat stdout stderr; exit 1; }
# The program's window is the one of its screen's size; without a window manager it stays where
# it was made.
read -r x y < <(xwininfo -root -tree | sed -n 's/.* 640x480+\([0-9]*\)+\([0-9]*\) .*/\1 \2/p' | head -n 1)
[ -n "${x:-}" ] || { echo "FAIL: no window of 640x480"; xwininfo -root -tree; exit 1; }
xwd -root -silent >shot.xwd
touch shot.done
wait "$pid"
pid=
colour() { convert xwd:shot.xwd -format "%[hex:p{$(($1 + x)),$(($2 + y))}]" info: | cut -c1-6; }
fails=0
expect() {
    local got
    got=$(colour "$1" "$2")
    if [ "$got" != "$3" ]; then echo "FAIL: at $1,$2 the window shows $got, not $3 ($4)"; fails=1; fi
}
expect 20 20 FF0000 "opaque red box"
expect 80 80 7F7F00 "green at alpha 128 over red"
expect 150 150 007F20 "green at alpha 128 over the background"
expect 300 100 FFFF00 "yellow circle"
expect 5 5 000040 "background"
expect 405 305 3F3F6F "white at alpha 64 drawn as a sprite"
tail -n 1 stdout | grep -qx "Kaxo OK" || { echo "FAIL: the run did not end well"; cat stdout; fails=1; }
exit $fails
