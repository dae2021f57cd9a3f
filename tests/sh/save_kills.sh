#!/usr/bin/env bash
# Kills at seeded moments during large saves, replaced and in place: the file is always one
# whole version, or else a copy of its old bytes is kept beside it under a name to be found;
# what a killed save leaves beside its file is gone once the program starts again, and the
# editor names a kept copy in a box when it opens the file. Any moment must do, so the seed only
# makes a failing run repeatable.
. "$(dirname "$0")/../lib/common.sh"
cp "$tests/sh/save_kills.js" saver.js
echo 'function Setup() { Stop(); } function Loop() {}' >nothing.js
RANDOM=2501
pid=
# A whole picture: the size its header gives, every pixel of one colour.
whole_bmp() {
    python3 - "$1" <<'PYTHON'
import sys
data = open(sys.argv[1], "rb").read()
ok = len(data) > 54 and data[:2] == b"BM" and int.from_bytes(data[2:6], "little") == len(data)
if ok:
    pixels = data[int.from_bytes(data[10:14], "little"):]
    ok = len(pixels) > 0 and pixels == pixels[:3] * (len(pixels) // 3)
sys.exit(0 if ok else 1)
PYTHON
}
# The names beside the file besides those that the test made.
others() { ls -A | grep -v -E '^(JSBOOT.ZIP|JSLOG.TXT|saver.js|nothing.js|stdout|stderr|target.bmp|other.bmp|text.js|link.js)$'; }
kill_saver() {
    # The program itself, so that the kill reaches it.
    "$kaxo" -r saver.js >stdout 2>stderr &
    pid=$!
    for _ in $(seq 600); do grep -q READY stdout 2>/dev/null && break; sleep 0.1; done
    grep -q READY stdout || fail "$label: the saver did not start"
    sleep "$((RANDOM % 3)).$((RANDOM % 10))"
    kill -9 $pid
    wait $pid 2>/dev/null
    pid=
}

for round in 1 2 3 4 5; do
    label="replaced, kill $round"
    kill_saver
    [ -e target.bmp ] && ! whole_bmp target.bmp && fail "$label: the file is not whole"
    [ -z "$(others | grep -v '\.kaxo-new-')" ] || fail "$label: left $(others | tr '\n' ' ')"
done
whole_bmp target.bmp || fail "no save ever ended"
# The next start clears what a save killed between naming its new file and renaming it left.
label="start after kills"
timeout -k 5 60 "$kaxo" -r nothing.js >stdout 2>stderr
[ -z "$(others)" ] || fail "$label: left $(others | tr '\n' ' ')"

# In place: the file has a second name, which must stay the same file.
ln target.bmp other.bmp
for round in 1 2 3 4 5; do
    label="in place, kill $round"
    kill_saver
    [ "$(stat -c %i target.bmp)" = "$(stat -c %i other.bmp)" ] || fail "$label: the links split"
    copies=$(ls -A | grep '^target\.bmp\.kaxo-old-......$')
    for copy in $copies; do whole_bmp "$copy" || fail "$label: the copy $copy is not whole"; done
    if [ -z "$copies" ]; then
        whole_bmp target.bmp || fail "$label: the file is cut and no copy was kept"
    fi
    [ -z "$(others | grep -v '^target\.bmp\.kaxo-old-')" ] ||
        fail "$label: left $(others | tr '\n' ' ')"
    # The user puts the old picture back, through the same file, and the copy goes.
    for copy in $copies; do cat "$copy" >target.bmp && rm "$copy"; done
done

# The editor's F3 of a large text with a second name, killed at seeded moments.
. "$tests/lib/display.sh"
start_display
trap 'kill $pid $display_pid 2>/dev/null; rm -rf "$work"' EXIT
head -c 8000000 /dev/zero | tr '\0' 'a' >text.js
ln text.js link.js
old=$(sha256sum <text.js)
new=$( (printf Z; cat text.js) | sha256sum)
for round in 1 2 3 4; do
    label="editor, kill $round"
    "$kaxo" text.js >stdout 2>stderr &
    pid=$!
    find_editor_window $pid || { fail "$label: no editor window"; continue; }
    xdotool key --delay 80 Z F3
    sleep "0.$((RANDOM % 10))"
    kill -9 $pid
    wait $pid 2>/dev/null
    pid=
    now=$(sha256sum <text.js)
    copies=$(ls -A | grep '^text\.js\.kaxo-old-......$')
    for copy in $copies; do
        [ "$(sha256sum <"$copy")" = "$old" ] || fail "$label: the copy $copy is not the old text"
        rm "$copy"
    done
    if [ -z "$copies" ] && [ "$now" != "$old" ] && [ "$now" != "$new" ]; then
        fail "$label: the text is cut and no copy was kept"
    fi
    # What stands now is the old text of the next round.
    old=$now
    new=$( (printf Z; cat text.js) | sha256sum)
done

# The box: a copy beside the file, as a killed save leaves it, is named when the editor opens.
centre_is_red() {
    local shot=$1 x y
    read -r x y < <(xwininfo -root -tree | sed -n 's/.* 640x400+\([0-9]*\)+\([0-9]*\) .*/\1 \2/p' | head -n 1)
    [ "$(convert "xwd:$shot" -crop "200x4+$((x + 220))+$((y + 198))" -format '%[fx:mean.r>0.3 && mean.g<0.2 && mean.b<0.2]' info:)" = 1 ]
}
for copy in no yes; do
    label="editor's box, copy: $copy"
    [ $copy = yes ] && cp text.js text.js.kaxo-old-k1ll3d
    "$kaxo" text.js >stdout 2>stderr &
    pid=$!
    find_editor_window $pid || { fail "$label: no editor window"; continue; }
    sleep 0.5
    xwd -root -silent >shot.xwd
    if centre_is_red shot.xwd; then shown=yes; else shown=no; fi
    [ $shown = $copy ] || fail "$label: box shown: $shown"
    kill -9 $pid
    wait $pid 2>/dev/null
    pid=
done
[ -e text.js.kaxo-old-k1ll3d ] || fail "the editor took the copy away"
finish
