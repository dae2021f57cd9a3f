// Noise, PNoise and SNoise: forms chosen by the leading numbers, results in 0 to 1.
// program: linux
// expect: ^>>> init_noise$
Include("check.js");

function Setup() {
    CheckEqual(Noise(3), 0.5, "whole number in one dimension");
    CheckEqual(SNoise(0, 0), 0.5, "simplex origin");
    // Cell 0 in one dimension: (1.75 · 0.188 + 1) / 2 in single precision.
    Check(Math.abs(Noise(0.5) - 0.6645) < 1e-6, "worked value " + Noise(0.5));
    Check(Noise(0.3, 0.7) !== Noise(0.3), "two numbers give two dimensions");
    Check(Noise(0.3, 0.7, 0.2) !== Noise(0.3, 0.7), "three dimensions");
    CheckEqual(Noise("0.3", 0.7, 0.2), Noise(0.3), "a string falls back to one dimension");
    CheckEqual(Noise(0.3, 0.7, "x", 0.1), Noise(0.3, 0.7), "the form stops at the first non-number");
    CheckEqual(SNoise(0.3, 0.7, 0.2, 0.9), SNoise(0.3, 0.7, 0.2, 0.9), "no random seed");
    CheckEqual(PNoise(0.25, 4), PNoise(4.25, 4), "periodic in one dimension");
    CheckEqual(PNoise(0.25, 0.5, 4, 3), PNoise(4.25, 3.5, 4, 3), "periodic in two");
    CheckEqual(PNoise(0.25, 0.5, 0.75, 4, 3, 2), PNoise(4.25, 3.5, 2.75, 4, 3, 2), "in three");
    CheckEqual(PNoise(0.25, 0.5, 0.75, 0.125, 4, 3, 2, 5), PNoise(4.25, 3.5, 2.75, 5.125, 4, 3, 2, 5),
               "in four");
    CheckEqual(PNoise(0.25, -4), PNoise(0.25, 4), "a negative period");
    // Toward zero, so that -3.7 is the period 3 and not 4, which wraps cell 2 elsewhere.
    Check(PNoise(2.25, 3) !== PNoise(2.25, 4), "cell 2 tells the periods 3 and 4 apart");
    CheckEqual(PNoise(2.25, -3.7), PNoise(2.25, 3), "a negative period is truncated toward zero");
    CheckEqual(PNoise(2.25, 0.5, -3.7, -4.2), PNoise(2.25, 0.5, 3, 4), "in two dimensions");
    var order = [];
    function logged(name, value) {
        return { valueOf: function () { order.push(name); return value; } };
    }
    PNoise(logged("x", 0.25), logged("px", 4));
    Noise(logged("x", 0.25));
    CheckEqual(order.join(" "), "x px x", "arguments are converted left to right");

    var all = [Noise, SNoise, PNoise];
    for (var f = 0; f < all.length; f++) {
        CheckEqual(all[f].length, 4, "declared length");
        for (var i = 0; i < 200; i++) {
            var v = all[f](i * 0.173 - 17, i * 0.031, i * 0.77, 0.5, 7, 7, 7, 7);
            Check(v >= -0.05 && v <= 1.05, "range " + v);
        }
    }
    // Values without a lattice cell and a period of 0 give some number and stop nothing.
    var odd = [NaN, Infinity, -Infinity, 1e300, undefined];
    for (var k = 0; k < odd.length; k++) {
        Noise(odd[k]);
        SNoise(odd[k], odd[k], odd[k], odd[k]);
        PNoise(odd[k], odd[k], odd[k], odd[k], 0, 0, 0, 0);
    }
    CheckEqual(typeof PNoise(0.5, 0), "number", "period 0");
    Check(Object.getOwnPropertyDescriptor(global, "Noise").enumerable, "an ordinary global");
    Pass();
}
