# Start-up: usage, settings checks, the ini file, and which script runs.
. "$(dirname "$0")/../lib/common.sh"

cat >args.js <<'JS'
function Setup() { Println("ARGS=" + ARGS.join(",")); Stop(); }
function Loop() {}
JS

label="help"; run -h; expect_status 1; expect_err "Usage: Kaxo.EXE [<flags>] <script> [script parameters]"
expect_err "This is Kaxo V1.12"; expect_err "    -u             : Use fullscreen instead of window."
label="unknown flag"; run -q args.js; expect_status 1; expect_err "Usage:"
label="no script"; run -r; expect_status 1; expect_err "Script name missing."
label="width"; run -r -w 800 args.js; expect_status 1
expect_err "Screen width must be 640 or 320 pixel, not 800."
label="depth"; run -r -b 12 args.js; expect_status 1
expect_err "Bits per pixel must be 8, 16, 24 or 32 pixel, not 12."
label="zip before width"; run -w 800 x.zip=y.js; expect_status 1
expect_err "ZIP-Scripts are only supported with option '-r'."
grep -q "Screen width must" stderr && fail "zip check must come first"
label="zip script with -r"; run -r x.zip=y.js; expect_status 0; expect_out "cannot open file 'x.zip=y.js'"
expect_last "Kaxo ERROR"

# The editor needs its window: without a display it must say so, not end in silence.
label="editor without a display"; rm -f new.js; DISPLAY= run new.js; expect_status 1
expect_err "Can't open the editor's window: allegro_init"

label="run without a display"; DISPLAY= run -r args.js; expect_status 0
expect_out ">>> Couldn't set a 32 bit color resolution at 640x480: no X display is set"
expect_last "Kaxo ERROR"

label="flags end at the script"; run -r args.js -x -w 1; expect_status 0; expect_out "ARGS=args.js,-x,-w,1"
expect_last "Kaxo OK"
# Without a sound card the sound library has its say at every start; the report says it all.
grep -q "^ALSA lib" stderr && fail "the sound library wrote to standard error: $(head -n 1 stderr)"

for order in "-n -j other.log" "-j other.log -n"; do
    rm -f other.log JSLOG.TXT
    label="no log ($order)"; run -r $order args.js; expect_status 0
    [ -e other.log ] || [ -e JSLOG.TXT ] && fail "$label: a log was written"
done
label="log file"; rm -f JSLOG.TXT; run -r args.js; grep -q "ARGS=args.js" JSLOG.TXT || fail "log lacks output"
grep -q "^>>> Kaxo V1.12 .* starting with file args.js$" JSLOG.TXT || fail "log lacks the banner"
label="second run appends"; run -r args.js; [ "$(grep -c "starting with file" JSLOG.TXT)" -eq 2 ] || fail "$label"

label="small screen, low depth"; run -r -w 320 -b 8 args.js; expect_status 0
expect_out ">>> BPP < 24, disabling alpha"; expect_last "Kaxo OK"

printf 'r = 0\nw=320\nscript=args.js\n' >kaxo.ini
label="ini"; run; expect_status 0; grep -qx "ARGS=" stdout || fail "ini: ARGS must be empty"
grep -q "starting with file args.js" stdout || fail "ini script not chosen"
label="flags win over ini"; run -w 999; expect_status 1; expect_err "not 999."
cat >other.js <<'JS'
function Setup() { Println("OTHER"); Stop(); }
function Loop() {}
JS
label="argument wins over ini"; run other.js; expect_out "OTHER"
rm kaxo.ini
# As Windows editors save it: a byte-order mark before the first key, CR LF line ends.
printf '\xEF\xBB\xBFw=999\r\n' >kaxo.ini
label="ini with a byte-order mark"; run -r args.js; expect_status 1; expect_err "not 999."
rm kaxo.ini
# 4,096 random bytes from a fixed seed, so that every run reads the same file.
python3 -c 'import random, sys; r = random.Random(4096); sys.stdout.buffer.write(r.randbytes(4096))' >kaxo.ini
label="binary ini"; run -r args.js; expect_status 0; expect_last "Kaxo OK"
rm kaxo.ini
label="folder as ini"; mkdir kaxo.ini; run -r args.js; expect_status 0; expect_last "Kaxo OK"
rmdir kaxo.ini
finish
