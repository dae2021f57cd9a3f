# The DOS program's start-up: its usage and version, messages in the log alone, and Ctrl+C.
. "$(dirname "$0")/../../lib/common.sh"

cat >hello.js <<'JS'
function Setup() { Println("HELLO"); SetExitMessage("bye\n"); Stop(); }
function Loop() {}
JS
cat >frames.js <<'JS'
function Setup() { SetFramerate(50); }
function Loop() { if (MsecTime() > 2000) Stop(); }
JS

label="help"; run -h; expect_status 1; expect_err "Usage: Kaxo.EXE [<flags>] <script> [script parameters]"
expect_err "This is Kaxo V1.11"
grep -q -- "-u " stderr && fail "$label: the usage names -u"
label="no option u"; run -u hello.js; expect_status 1; expect_err "Usage:"

label="log only"; rm -f JSLOG.TXT; run -r hello.js; expect_status 0; expect_last "Kaxo OK"; expect_out "bye"
grep -q -e '^>>> ' -e HELLO stdout && fail "$label: messages or output on standard output"
grep -q "^>>> Kaxo V1.11 (.*) starting with file hello.js" JSLOG.TXT || fail "$label: no banner in the log"
grep -qx "HELLO" JSLOG.TXT || fail "$label: no script output in the log"

grep -q "JSBOOT" JSLOG.TXT && fail "$label: a boot script failed"

cat >main.js <<'JS'
function Setup() { Println(typeof LPTPrint); SetExitMessage("MAIN\n"); Stop(); }
function Loop() {}
JS
mkdir -p program && cp JSBOOT.ZIP program/ && cp main.js program/MAIN.JS && cp "$kaxo" program/
label="program and archive"; (cd program && zip -q JSBOOT.ZIP MAIN.JS && timeout -k 5 60 ./KAXO.EXE >../stdout 2>../stderr)
status=$?; expect_status 0; expect_out "MAIN"; expect_last "Kaxo OK"
grep -qx "function" program/JSLOG.TXT || fail "$label: the printer helpers are missing"

label="no log"; rm -f JSLOG.TXT; run -r -n hello.js; expect_status 0
[ "$(cat stdout)" = "$(printf 'bye\nKaxo OK')" ] || fail "$label: stdout holds more than the exit texts"
[ -e JSLOG.TXT ] && fail "$label: a log was written"

label="Ctrl+C"; rm -f JSLOG.TXT
timeout -k 5 60 "$kaxo" -r frames.js >stdout 2>stderr &
pid=$!
sleep 0.8
kill -INT "$pid" 2>/dev/null
wait "$pid"; status=$?
expect_status 0; expect_last "Kaxo OK"
finish
