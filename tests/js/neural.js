// Neural networks and DoubleArray: shapes, running, training, weight files and their errors.
// program: linux
// expect: ^>>> init_neural$
Include("check.js");

function WriteText(name, text) {
    var f = new File(name, "w");
    f.WriteString(text);
    f.Close();
}

function DoubleArrays() {
    var d = new DoubleArray();
    CheckEqual(d.length, 0);
    CheckEqual(d.alloc_size, 1024, "initial capacity");
    for (var i = 0; i < 1025; i++) d.Push(i + 0.5);
    CheckEqual(d.alloc_size, 1331, "grown capacity");
    CheckEqual(d.Get(1024), 1024.5, "values kept");
    var two = new DoubleArray([1.25, -2]);
    CheckEqual(two.length, 2);
    CheckEqual(two.alloc_size, 1024);
    CheckThrows(function () { two.Get(-1); }, "Index out of bound (-1)");
    CheckThrows(function () { two.Set(2, 1); }, "Index out of bound (2)");
    two.Set(1, 1e300);
    CheckEqual(two.ToArray(), [1.25, 1e300], "doubles are not cut");
    var s = new DoubleArray([1, 2, 3]);
    CheckEqual(s.Shift(), 1);
    CheckEqual(s.ToArray(), [2, 3]);
    CheckEqual(s.Pop(), 3);
    var e = new DoubleArray();
    CheckEqual(e.Pop(), undefined);
    CheckEqual(e.Shift(), undefined);
    CheckEqual(e.length, 0);
    CheckThrows(function () { e.Append(5); }, "Array expected");
    CheckThrows(function () { e.Append("12"); }, "Array expected");
    e.Append(["x", "2.5"]);
    Check(isNaN(e.Get(0)) && e.Get(1) === 2.5, "elements convert as numbers");
    CheckEqual(new DoubleArray("12").length, 0, "other kinds are ignored");
    e.Clear();
    CheckEqual(e.length, 0);
    CheckEqual(e.alloc_size, 1024, "Clear keeps the capacity");
    CheckEqual(DoubleArray.prototype.ToString, undefined, "eight methods, no ToString");
    CheckThrows(function () { DoubleArray.prototype.Get.call(new IntArray([1]), 0); }, "DoubleArray");
}

function Shapes() {
    var n = new Neural(2, 1, 3, 1);
    CheckEqual([n.inputs, n.hidden_layers, n.hidden, n.outputs], [2, 1, 3, 1]);
    CheckEqual(n.Run([0.5, 0.25]).length, 1);
    var all = n.GetAllData();
    CheckEqual(all.length, 6, "all neurons");
    CheckEqual([all[0], all[1]], [0.5, 0.25], "inputs first");
    CheckEqual(n.Run(new DoubleArray([0.5, 0.25, 99]))[0], n.Run([0.5, 0.25])[0],
               "a longer DoubleArray gives the same");
    CheckEqual(new Neural(2, 0, 7, 1).hidden, 7, "no hidden layer accepted");
    CheckThrows(function () { new Neural(2, 1, 0, 1); }, "Out of memory");
    CheckThrows(function () { new Neural(0, 1, 3, 1); }, "Out of memory");
    CheckThrows(function () { new Neural(1, 4000000000, 4000000000, 1); }, "Out of memory");
    CheckThrows(function () { new Neural(1, 2000, 2000, 1); }, "Out of memory");
    CheckThrows(function () { n.Run([1]); }, "Parameter 1 needs to be a Javascript array of length >= 2");
    CheckThrows(function () { n.Run(new DoubleArray([1])); },
                "Parameter 1 needs to be a DoubleArray of length >= 2");
    CheckThrows(function () { n.Train([1, 1], 5, 1); }, "Parameter 2 needs to be an array of length >= 1");
    CheckThrows(function () { n.Train([1, 1], [1], 0); }, "Learning rate must be >0 (was 0.000000)!");
    CheckThrows(function () { n.Train([1, 1], [1], -0.5); }, "(was -0.500000)!");
    CheckThrows(function () { n.Train([1, 1], [1], NaN); }, "Learning rate must be >0");
    CheckThrows(function () { n.Train([NaN, 1], [1], 1); }, "finite");
    CheckThrows(function () { n.Train([1, 1], [1], Infinity); }, "finite");
    Check(!isNaN(n.Run([1, 1])[0]), "a refused step leaves the weights alone");
    Check(isNaN(n.Run([NaN, 1])[0]), "NaN runs through");

    // Seeded by the second: two of three networks made in a row share one.
    var a = new Neural(3, 2, 4, 2), b = new Neural(3, 2, 4, 2), c3 = new Neural(3, 2, 4, 2);
    var ra = a.Run([1, 2, 3]), rb = b.Run([1, 2, 3]), rc = c3.Run([1, 2, 3]);
    Check(Show(ra) === Show(rb) || Show(rb) === Show(rc), "seeded by the second");

    // A conversion that closes the network while the inputs are read.
    var c = new Neural(1, 0, 0, 1);
    CheckThrows(function () { c.Run([{ valueOf: function () { c.Close(); return 1; } }]); },
                "Network was closed");
    c.Close();
    CheckThrows(function () { c.GetAllData(); }, "Network was closed");
    CheckThrows(function () { c.Save("x.net"); }, "Network was closed");
    CheckEqual(c.inputs, 1, "properties stay after Close");
}

function Files() {
    var n = new Neural(2, 1, 3, 1);
    n.Save("net.txt");
    var back = new Neural("net.txt");
    CheckEqual(back.Run([0.3, 0.9]), n.Run([0.3, 0.9]), "a saved network runs the same");

    WriteText("hand.txt", "1 1 1 1 0 2 1 3");
    var hand = new Neural("hand.txt");
    Check(Math.abs(hand.Run([1])[0] - 0.8378600504558764) < 1e-12, "worked by hand");

    CheckThrows(function () { new Neural("missing.txt"); }, "cannot open file 'missing.txt': ");
    WriteText("short.txt", "2 0 0 1 0.5 1");
    CheckThrows(function () { new Neural("short.txt"); },
                "Could not read neural network from 'short.txt'");
    WriteText("empty.txt", "");
    CheckThrows(function () { new Neural("empty.txt"); }, "Could not read neural network");
    CheckThrows(function () { n.Save("no/such/dir/net.txt"); }, "cannot open file 'no/such/dir/net.txt'");
    CheckThrows(function () { n.Save("/dev/full"); }, "Could not write neural network to '/dev/full'");
}

function Xor() {
    // Eight hidden neurons learn it from every seed tried (four miss about one seed in a hundred).
    var n = new Neural(2, 1, 8, 1);
    var cases = [[0, 0, 0], [0, 1, 1], [1, 0, 1], [1, 1, 0]];
    for (var round = 0; round < 3000; round++)
        for (var i = 0; i < 4; i++) n.Train([cases[i][0], cases[i][1]], [cases[i][2]], 3);
    for (var k = 0; k < 4; k++) {
        var out = n.Run([cases[k][0], cases[k][1]])[0];
        Check(Math.abs(out - cases[k][2]) < 0.2, "xor " + cases[k] + " gave " + out);
    }
}

function Setup() {
    DoubleArrays();
    Shapes();
    Files();
    Xor();
    Pass();
}
