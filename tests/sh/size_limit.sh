#!/usr/bin/env bash
# A file size limit (a shell's `ulimit -f`, a service's limit) that a save exceeds is a failed
# write, never the end of the program: every saver reports "File too large", the old file stays
# byte for byte, and nothing is left beside it; the editor, in its real window, keeps its text
# (F10 still asks) and the file as it was.
. "$(dirname "$0")/../lib/common.sh"
savers="bmp bitmap_bmp pcx tga png qoi webp pdf net extract zip"
cp "$tests/lib/check.js" .
cp "$tests/sh/size_limit.js" test.js
for s in $savers; do echo "old $s" >"$s.old"; done
python3 - <<'PYTHON'
import random, zipfile
random.seed(7)
with zipfile.ZipFile("entry.zip", "w") as z:
    z.writestr("entry", bytes(random.randrange(256) for _ in range(8000)))
# The archive that a Zip opened for appending reads and must keep.
with zipfile.ZipFile("zip.old", "w") as z:
    z.writestr("old", b"old zip")
PYTHON
before=$(sha256sum ./*.old)
listing() { ls -A | grep -v -E '^(stdout|stderr|JSLOG.TXT)$' | sort; }
files_before=$(listing)

# The limit applies to every file the program writes, so its output goes through pipes.
limited() { (ulimit -f "$1" && shift && exec "$@"); }

label="savers"
limited 4 timeout -k 5 60 "$kaxo" -r test.js 2> >(cat >stderr) | cat >stdout
status=${PIPESTATUS[0]}
expect_status 0
expect_out "TEST END"
for s in $savers; do expect_out "refused $s"; done
expect_out ">>> Could not write ZIP 'zip.old': File too large"
expect_out ">>> Could not write 'extract.old': File too large"
[ "$(sha256sum ./*.old)" = "$before" ] || fail "$label: an old file changed"
[ "$(listing)" = "$files_before" ] ||
    fail "$label: files left behind: $(listing | tr '\n' ' ')"

# The editor: F3 of a text larger than the limit.
. "$tests/lib/display.sh"
start_display
trap 'kill "$pid" "$display_pid" 2>/dev/null; rm -rf "$work"' EXIT
label="editor"
mkdir editing
head -c 6000 /dev/zero | tr '\0' 'a' >editing/x.js
before=$(sha256sum <editing/x.js)
limited 4 "$kaxo" editing/x.js > >(cat >stdout) 2> >(cat >stderr) &
pid=$!
if find_editor_window $pid; then
    xdotool key --delay 80 Z F3
    sleep 1
    kill -0 $pid 2>/dev/null || fail "$label: the editor ended on F3"
    xdotool key --delay 80 space F10
    sleep 1
    kill -0 $pid 2>/dev/null || fail "$label: F10 quit without asking: the text lost its mark"
    xdotool key y
    for _ in $(seq 600); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    wait $pid
    status=$?
    expect_status 0
else
    fail "$label: no editor window"
fi
[ "$(sha256sum <editing/x.js)" = "$before" ] || fail "$label: the file changed"
[ "$(ls -A editing)" = x.js ] || fail "$label: files left: $(ls -A editing | tr '\n' ' ')"
finish
