// ByteArray and IntArray: construction, growth, conversions and their messages.
Include("check.js");

function Setup() {
    var b = new ByteArray();
    CheckEqual(b.length, 0, "empty length");
    CheckEqual(b.alloc_size, 32768, "initial capacity");
    for (var i = 0; i < 32769; i++) b.Push(i);
    CheckEqual(b.alloc_size, 42598, "grown capacity");
    CheckEqual(b.length, 32769);
    CheckEqual(b.Get(300), 300 & 0xFF, "low bits kept");

    CheckEqual(new ByteArray("AB").ToArray(), [65, 66], "from text");
    CheckEqual(new ByteArray(["AB", 300, -1]).ToArray(), [65, 44, 255], "from array");
    CheckEqual(new ByteArray([104, 105]).ToString(), "hi", "to text");
    // Every byte reaches the text, zeros too, also at the ends.
    var zeros = new ByteArray([0, 97, 0, 98, 0]).ToString();
    CheckEqual(zeros.length, 5, "zero bytes in the text");
    CheckEqual([zeros.charCodeAt(0), zeros.charCodeAt(1), zeros.charCodeAt(2),
                zeros.charCodeAt(4)], [0, 97, 0, 0]);
    CheckEqual(zeros.split("\0"), ["", "a", "b", ""], "the zeros split the text");
    CheckEqual(new ByteArray(42).length, 0, "other kinds give an empty array");

    var e = new ByteArray();
    CheckEqual(e.Pop(), undefined, "pop of empty");
    CheckEqual(e.Shift(), undefined, "shift of empty");
    CheckEqual(e.length, 0);
    CheckThrows(function () { e.Get(-1); }, "Index out of bound (-1)");
    CheckThrows(function () { e.Append(5); }, "Array expected");
    CheckThrows(function () { e.Append(null); }, "Array expected");

    var s = new ByteArray([1, 2, 3]);
    CheckEqual(s.Shift(), 1);
    CheckEqual(s.Pop(), 3);
    CheckEqual(s.ToArray(), [2]);
    s.Set(0, 511);
    CheckEqual(s.Get(0), 255, "Set keeps low bits");
    s.Append("xy");
    CheckEqual(s.length, 3, "Append updates length");
    s.Clear();
    CheckEqual(s.length, 0, "Clear");
    CheckEqual(s.alloc_size, 32768, "Clear keeps the capacity");

    // A script that assigns to the properties changes only them, never the record.
    s.length = 99;
    s.Push(7);
    CheckEqual(s.length, 1, "length follows the record");

    var n = new IntArray();
    CheckEqual(n.alloc_size, 1024);
    for (var k = 0; k < 1025; k++) n.Push(-k);
    CheckEqual(n.alloc_size, 1331, "int growth");
    CheckEqual(n.Get(1024), -1024);
    CheckEqual(new IntArray(["\u00e9"]).ToArray(), [-61], "string element is a signed byte");
    CheckEqual(new IntArray("\u00e9").ToArray(), [195, 169], "text gives unsigned bytes");
    CheckEqual(new IntArray([321, -191]).ToString(), "AA", "low bytes");
    CheckEqual(new IntArray([97, 256, 98]).ToString(), "a\0b", "a low byte of zero");
    var five = new IntArray([1, 2, 3, 4, 5]);
    CheckThrows(function () { five.Get(5); }, "Index out of bound (5)");

    // Wrong `this`, and arguments whose conversion throws or changes the array.
    CheckThrows(function () { ByteArray.prototype.Get.call({}, 0); }, "ByteArray");
    CheckThrows(function () { b.Push({ valueOf: function () { throw new Error("mine"); } }); },
                "mine");
    var victim = new ByteArray([1, 2, 3]);
    victim.Append([{ valueOf: function () { victim.Clear(); return 9; } }, 8]);
    CheckEqual(victim.ToArray(), [9, 8], "append after a conversion that cleared the array");

    // Method attributes: read-only, not enumerable, with their debug names.
    var d = Object.getOwnPropertyDescriptor(ByteArray.prototype, "Get");
    Check(!d.writable && !d.enumerable && !d.configurable, "method attributes");
    CheckEqual(ByteArray.prototype.Append.length, 1, "declared length");
    var p = Object.getOwnPropertyDescriptor(b, "length");
    Check(p.writable && p.enumerable && !p.configurable, "length attributes");
    Check(!Object.getOwnPropertyDescriptor(global, "ByteArray").enumerable, "class not enumerable");
    Pass();
}
