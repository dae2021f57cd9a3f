#!/usr/bin/env bash
# Texts leave the program as the UTF-8 that node writes for them and come back whole: a zero
# character, a character beyond U+FFFF written as two escapes (as JSON gives it), a lone half of
# such a pair, Latin and Greek letters. File.WriteString, File.WriteLine and StringToBytes are
# judged against node's Buffer; lines that node wrote with zero bytes and four-byte characters
# in them are read with File.ReadLine and written back byte for byte.
. "$(dirname "$0")/../lib/common.sh"
. "$tests/lib/display.sh"
start_display
label=text

# The texts as JavaScript literals, one to a line: the same source for node and the program.
cat >texts.txt <<'TEXTS'
"plain ascii"
"x\u0000y"
"\u0000"
"\ud83d\ude00"
"a\ud83d\ude00b\ud83c\udf89c"
"lone \ud83d half"
"lone \ude00 low"
"é ñ ß Ω 漢字"
"\u0000\ud83d\ude00\u0000"
TEXTS
node -e 'const fs = require("fs");
const texts = fs.readFileSync("texts.txt", "utf8").split("\n").filter(Boolean).map(t => eval(t));
fs.writeFileSync("judge-written.txt", Buffer.concat(texts.map(t => Buffer.from(t + "\n"))));
fs.writeFileSync("judge-bytes.txt", texts.map(t => Array.from(Buffer.from(t), b => b << 24 >> 24).join(",")).join("\n") + "\n");
fs.writeFileSync("lines.bin", Buffer.concat([Buffer.from("one\0two\n"), Buffer.from("\u{1F600} and \u{1F389}\n"),
    Buffer.from([0, 0, 10]), Buffer.from("last line without end")]));'

cat >test.js <<'JS'
function Setup() {
    var texts = Read("texts.txt").split("\n").filter(function (t) { return t.length > 0; })
        .map(function (t) { return eval(t); });
    var out = new File("written.txt", FILE.WRITE), bytes = new File("bytes.txt", FILE.WRITE);
    texts.forEach(function (t, i) {
        if (i % 2) out.WriteLine(t); else out.WriteString(t + "\n");
        bytes.WriteString(StringToBytes(t).join(",") + "\n");
    });
    out.Close();
    bytes.Close();
    var from = new File("lines.bin", FILE.READ), back = new File("back.bin", FILE.WRITE), line;
    while ((line = from.ReadLine()) !== null) back.WriteString(line);
    from.Close();
    back.Close();
    Stop();
}
function Loop() {}
JS
run -r test.js
expect_status 0
expect_last "Kaxo OK"
cmp judge-written.txt written.txt || fail "WriteString and WriteLine write otherwise than node"
diff judge-bytes.txt bytes.txt || fail "StringToBytes gives other bytes than node"
cmp lines.bin back.bin || fail "lines read with ReadLine do not go back as they came"
finish
