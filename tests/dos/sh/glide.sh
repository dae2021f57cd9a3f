# The Glide screen in the frame loop: frames end with the buffer swap while it is open, a second
# fxInit does not leave the first screen open, a run that ends without fxShutdown closes it
# once, the driver's texts are asked for only for the log, and a driver file that is no module
# ends the program with the loader's reason.
. "$(dirname "$0")/../../lib/common.sh"

cp "$dist/GLIDE3X.DXE" .
export KAXO_GLIDE_JOURNAL=GLIDE.LOG

cat >frames.js <<'JS'
var frames = 0;
function Setup() { SetFramerate(100); fxInit(); fxInit(); }
function Loop() {
    ++frames;
    if (frames == 5) fxShutdown();
    if (frames == 10) Stop();
}
JS
cat >open.js <<'JS'
var frames = 0;
function Setup() { SetFramerate(100); fxInit(); }
function Loop() { if (++frames == 3) Stop(); }
JS

count() { grep -c -x -- "$1" GLIDE.LOG; }

label="frames"; rm -f GLIDE.LOG; run -r frames.js; expect_status 0; expect_last "Kaxo OK"
[ "$(count 'grSstWinOpen 0 7 0 0 0 2 1')" -eq 2 ] || fail "$label: the screen was not opened twice"
[ "$(count 'grSstWinClose 1')" -eq 1 ] || fail "$label: the first screen was not closed"
[ "$(count 'grSstWinClose 2')" -eq 1 ] || fail "$label: the second screen was not closed once"
swaps=$(sed -n '/grSstWinOpen/,/grSstWinClose 2/p' GLIDE.LOG | grep -c -x 'grBufferSwap 1')
[ "$swaps" -ge 3 ] || fail "$label: $swaps buffer swaps while the screen was open"
sed -n '/grSstWinClose 2/,$p' GLIDE.LOG | grep -q grBufferSwap && fail "$label: a swap after the screen closed"

label="end of run"; rm -f GLIDE.LOG; run -r open.js; expect_status 0; expect_last "Kaxo OK"
[ "$(count 'grSstWinClose 1')" -eq 1 ] || fail "$label: the screen was not closed once"
[ "$(tail -n 1 GLIDE.LOG)" = "grGlideShutdown" ] || fail "$label: Glide was not shut down last"
[ "$(count 'grBufferSwap 1')" -ge 2 ] || fail "$label: no buffer swaps"

label="texts for the log"; grep -q -x "grGetString 0xa3" GLIDE.LOG || fail "$label: no vendor asked for"
grep -q -x ">>> GR_VENDOR: Kaxo stand-in" JSLOG.TXT || fail "$label: no vendor in the log"
label="no log"; rm -f GLIDE.LOG JSLOG.TXT; run -r -n open.js; expect_status 0; expect_last "Kaxo OK"
grep -q "grSstWinOpen" GLIDE.LOG || fail "$label: the screen was not opened"
grep -q "grGetString" GLIDE.LOG && fail "$label: the driver's texts asked for without a log"

label="damaged driver"; echo "not a module" >GLIDE3X.DXE; run -r open.js; expect_status 1
expect_err "Cannot load glide3x.DXE"
finish
