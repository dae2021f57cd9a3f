#!/usr/bin/env bash
# Text read as a number, as node reads it: every case below is evaluated by node and by the
# program (the Linux or the DOS one, whichever the test is given), and the two must agree on
# the type and value of each result, minus zero included. The cases hold signs, zeros,
# blanks, hexadecimal and broken texts on every path that turns text into a number:
# Number, parseFloat, unary plus and minus, arithmetic, bit operations and comparisons; and
# numbers at the ends of the doubles' range, long mantissas and seeded doubles of every size,
# written as text and read back, where the text must be node's own: the fewest digits that
# read back, and of those the nearest.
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
Number("5e-324")
Number("2.4703282292062328e-324")
Number("1e-310")
Number("2.2250738585072014e-308")
Number("2.2250738585072011e-308")
Number("1.7976931348623157e308")
Number("1.7976931348623158e308")
Number("1.7976931348623159e308")
Number("123456789012345678901234567890")
Number("-9007199254740993")
Number("9007199254740993.0")
Number("0.1000000000000000055511151231257827")
Number("1" + Array(400).join("0") + "e-390")
Number("0." + Array(330).join("0") + "5e10")
parseInt("123456789012345678901234567890")
parseInt("-9007199254740993")
parseInt("  98765432109876543210.75e3")
(1.5).toPrecision(4)
(0.00001).toPrecision(1)
(0.000001234).toPrecision(2)
(1.234e-7).toPrecision(2)
(9.99).toPrecision(2)
(123.456).toPrecision(2)
(123456).toPrecision(6)
(-0).toPrecision(2)
(-1.5).toPrecision(3)
(1e21).toPrecision(3)
(0).toPrecision(1)
(-0).toFixed(2)
(-0.0000001).toFixed(2)
(-0).toExponential(2)
(1.45).toFixed(1)
Math.round(-0.5)
Math.round(-0.4)
Math.round(4503599627370497)
Math.round(-4503599627370497)
Math.round(0.5)
Math.round(-1.5)
(123.456).toExponential()
(-1.5e-300).toExponential()
(5e-324).toExponential()
String(Number.MIN_VALUE)
String(Number.MAX_VALUE)
5e-324 === Number.MIN_VALUE
5e-324 / 2
String(0.1 + 0.2)
String(2 / 3)
String(1e21)
String(123e-20)
String(4.35)
String(5e-7)
JSON.stringify([5e-324, 1.7976931348623157e308, 1e-7, -0.000001])
(function () { var seed = 20270104, out = []; function next() { seed = (seed * 1103515245 + 12345) % 2147483648; return seed; } for (var i = 0; i < 400; i++) { var x = (next() * 2147483648 + next()) / 4611686018427387904, scale = next() % 600 - 300; while (scale > 0) { x *= 10; scale--; } while (scale < 0) { x /= 10; scale++; } var t = String(x); out.push(t + (Number(t) === x ? "" : "!")); } return out.join(" "); })()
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
