// Neural: a small network learns XOR while you watch; its four answers move towards 0, 1, 1, 0.
var net, rounds = 0;
// The files it makes go where OutputPath() says.
Include(ARGS[0].replace(/[^\/\\]*$/, "") + "lib/output.js");
var cases = [[0, 0, 0], [0, 1, 1], [1, 0, 1], [1, 1, 0]];

function Setup() {
    net = new Neural(2, 1, 8, 1); // 2 inputs, 1 hidden layer of 8 neurons, 1 output
}

function Loop() {
    for (var i = 0; i < 50; i++, rounds++)
        for (var c = 0; c < cases.length; c++)
            net.Train([cases[c][0], cases[c][1]], [cases[c][2]], 3);
    ClearScreen(Color(0, 0, 0));
    TextXY(8, 8, "XOR after " + rounds + " rounds of training", Color(255, 255, 255), -1);
    for (var k = 0; k < cases.length; k++) {
        var out = net.Run(new DoubleArray([cases[k][0], cases[k][1]]))[0];
        TextXY(8, 32 + 16 * k, cases[k][0] + " xor " + cases[k][1] + " = " + out.toFixed(3),
               Color(255, 255, 0), -1);
        FilledBox(200, 32 + 16 * k, 200 + Math.floor(out * 300), 44 + 16 * k, Color(0, 200, 0));
    }
    if (rounds === 2000) {
        net.Save(OutputPath("xor.net")); // loads again with new Neural(that name)
        Println("wrote " + OutputPath("xor.net"));
    }
}
