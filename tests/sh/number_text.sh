#!/usr/bin/env bash
# Text read as a number, as node reads it: every case below is evaluated by node and by the
# program (the Linux or the DOS one, whichever the test is given), and the two must agree on
# the type and value of each result, minus zero included. The cases hold signs, zeros,
# blanks, hexadecimal and broken texts on every path that turns text into a number:
# Number, parseFloat, unary plus and minus, arithmetic, bit operations and comparisons.
. "$(dirname "$0")/../lib/common.sh"
. "$tests/lib/display.sh"
start_display
label=numbers

cat >cases.txt <<'CASES'
Number("-5")
Number("+3")
Number("-05")
Number(" -5 ")
Number("\t-5\n")
Number("-5.5")
Number("+5.5")
Number("-0")
Number("+0")
Number("-007")
Number("-12345678901")
Number("-9007199254740993")
Number("-5e2")
Number("-5E-2")
Number("-.5")
Number("-5.")
Number("-Infinity")
Number("+Infinity")
Number("-0x10")
Number("0x10")
Number("-")
Number("+")
Number("")
Number("  ")
Number("--5")
Number("+-5")
Number("- 5")
Number("5-")
Number("-5a")
Number("-e5")
Number("-.")
new Number("-5").valueOf()
parseFloat("-10")
parseFloat("+3")
parseFloat("-05")
parseFloat(" -5 ")
parseFloat("-5.5")
parseFloat("-0")
parseFloat("-0x10")
parseFloat("-")
parseFloat("+")
parseFloat("-5abc")
parseFloat("-5e")
parseFloat("--5")
parseInt("-5")
parseInt(" -05 ")
JSON.parse("[-5]")[0]
+"-5"
+"+3"
+"-05"
+" -5 "
+"-5.5"
+"-0x10"
+"-"
-"-5"
-"+3"
"-7" * 1
"-7" - 1
"-7" / 2
"-7" % 4
"-7" + 1
"-3" * "-3"
"-8" >> 1
"-1" >>> 28
"-5" | 0
~"-5"
"-5" < 2
"-5" < -4
"-5" < "-4"
"-5" > -6
"-5" == -5
"+3" == 3
"-05" == -5
" -5 " == -5
"-5.5" >= -5.5
"-" == 0
"+" < 1
3 > "-10"
Math.abs("-5")
Math.max("-5", "-7")
Math.floor("-5.5")
isNaN("-5")
isFinite("+3")
[10, 20, 30]["-1"]
(-5).toString()
Number("-5").toFixed(2)
CASES

# The same rendering in both: a result's type and value, with minus zero told apart.
cat >show.js <<'JS'
function show(v) {
    if (typeof v === "number" && v === 0 && 1 / v < 0) return "number -0";
    return typeof v + " " + String(v);
}
function line(text) {
    var shown;
    try {
        shown = show(eval(text));
    } catch (e) {
        shown = "throws " + e.name;
    }
    return text + " => " + shown;
}
JS
node -e 'const fs = require("fs");
const cases = fs.readFileSync("cases.txt", "utf8").split("\n").filter(Boolean);
fs.writeFileSync("cases.js", "var CASES = " + JSON.stringify(cases) + ";\n");'
{
    cat cases.js show.js
    echo 'for (var i = 0; i < CASES.length; i++) console.log(line(CASES[i]));'
} >judge.js
node judge.js >expected.txt || fail "node could not evaluate the cases"

cat >test.js <<'JS'
Include("cases.js");
Include("show.js");
function Setup() {
    var out = new File("results.txt", FILE.WRITE);
    for (var i = 0; i < CASES.length; i++) out.WriteLine(line(CASES[i]));
    out.Close();
    Stop();
}
function Loop() {}
JS
. "$tests/lib/preload.sh"
run -r test.js
expect_status 0
expect_last "Kaxo OK"
[ "$(wc -l <expected.txt)" -eq "$(wc -l <cases.txt)" ] || fail "node gave no line for some case"
diff expected.txt results.txt || fail "the program reads these texts otherwise than node"
finish
