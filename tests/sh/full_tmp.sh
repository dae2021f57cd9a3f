#!/usr/bin/env bash
# A full temporary folder is no reason for a save into another folder to fail: no saver goes
# through it. The program runs in a mount namespace of its own whose /tmp is a small tmpfs
# filled to the last byte (the display's socket folder bound in); its working folder has room.
. "$(dirname "$0")/../lib/needs_root.sh"
. "$(dirname "$0")/../lib/common.sh"
case "$(realpath "$kaxo")" in
/tmp/*)
    echo "skipped: the program is built in the temporary folder that the test covers"
    exit 77
    ;;
esac
files="screen.bmp bitmap.bmp screen.pcx bitmap.pcx screen.tga bitmap.tga screen.png bitmap.png
screen.qoi screen.webp document.pdf network.net archive.zip extracted.bin"
cp "$tests/lib/check.js" .
cp "$tests/sh/full_tmp.js" test.js
label="full temporary folder"
# The working folder stays the process's own after /tmp is covered; the old /tmp stays
# reachable through descriptor 3 for the display's sockets.
timeout -k 5 90 unshare -m --propagation private bash -c '
    exec 3</tmp
    mount -t tmpfs -o size=64k,mode=1777 tmpfs /tmp || exit 77
    mkdir /tmp/.X11-unix && mount --bind /proc/self/fd/3/.X11-unix /tmp/.X11-unix
    exec 3<&-
    head -c 1M /dev/zero >/tmp/filler 2>/dev/null
    [ "$(df --output=avail -B1 /tmp | tail -n 1 | tr -d " ")" = 0 ] || { echo "/tmp is not full"; exit 1; }
    exec timeout -k 5 60 "$1" -r test.js
' bash "$kaxo" >stdout 2>stderr
status=$?
if [ $status -eq 77 ]; then
    echo "skipped: no tmpfs could be mounted"
    exit 77
fi
expect_status 0
expect_out "TEST END"
for f in $files; do expect_out "saved $f"; done
# Judged by other programs where they read the format.
for f in screen.bmp bitmap.bmp screen.pcx bitmap.pcx screen.tga bitmap.tga screen.png \
    bitmap.png screen.webp; do
    identify "$f" >/dev/null 2>&1 || fail "$label: ImageMagick does not read $f"
done
[ "$(head -c 4 screen.qoi)" = qoif ] || fail "$label: screen.qoi is no QOI image"
qpdf --check document.pdf >/dev/null 2>&1 || fail "$label: qpdf refuses document.pdf"
[ -s network.net ] || fail "$label: network.net is empty"
finish
