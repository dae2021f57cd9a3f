#!/usr/bin/env bash
# A GIF that its user may read but not write plays: the decoder opens files for reading only.
# As root every file is writable, so the program then runs as an unprivileged user.
set -euo pipefail
kaxo=$1 dist=$2
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
cd "$work"
cp "$dist/JSBOOT.ZIP" "$here/fixtures/gif/anim.gif" .
# A copy of the program that the unprivileged user can reach wherever the build lives.
cp "$kaxo" ./kaxo
chmod 755 ./kaxo
cp "$here/lsan.supp" . && export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0"
cat >play.js <<'JS'
function Setup() {
    var g = new GIFAnim("anim.gif");
    var bm = new Bitmap(8, 8);
    SetRenderBitmap(bm);
    if (g.PlayFrame(0, 0) === 50 && GetRed(bm.GetPixel(0, 0)) === 248) Println("PLAYED");
    Stop();
}
function Loop() {}
JS
chmod 444 anim.gif
chmod 777 . # the log is written beside the script
run=()
if [ "$(id -u)" -eq 0 ]; then
    run=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    "${run[@]}" sh -c ': >>anim.gif' 2>/dev/null && { echo "FAIL: the file is writable"; exit 1; }
fi
HOME=$work timeout -k 5 60 "${run[@]}" ./kaxo -r play.js >stdout 2>stderr || true
grep -qx PLAYED stdout || { echo "FAIL: the read-only GIF did not play"; cat stdout stderr; exit 1; }
echo "1 passed, 0 failed"
