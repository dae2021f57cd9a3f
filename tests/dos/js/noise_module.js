// noise.dxe: the Linux module's noise functions, loaded as a plug-in module.
// program: dos
// expect: ^>>> init_noise$
Include("check.js");

LoadLibrary("noise");

function Setup() {
    CheckEqual(Noise(3), 0.5, "whole number in one dimension");
    CheckEqual(SNoise(0, 0), 0.5, "simplex origin");
    Check(Math.abs(Noise(0.5) - 0.6645) < 1e-6, "worked value " + Noise(0.5));
    CheckEqual(Noise("0.3", 0.7, 0.2), Noise(0.3), "a string falls back to one dimension");
    CheckEqual(Noise(0.3, 0.7, "x", 0.1), Noise(0.3, 0.7), "the form stops at the first non-number");
    CheckEqual(PNoise(0.25, 0.5, 4, 3), PNoise(4.25, 3.5, 4, 3), "periodic in two");
    CheckEqual(PNoise(0.25, 0.5, 0.75, 0.125, 4, 3, 2, 5), PNoise(4.25, 3.5, 2.75, 5.125, 4, 3, 2, 5),
               "in four");
    CheckEqual(PNoise(0.25, -4), PNoise(0.25, 4), "a negative period");
    CheckEqual(PNoise(0.25, 4.9), PNoise(0.25, 4), "periods are truncated");
    // The argument forms are the Linux binding's (tests/js/noise.js): -3.7 is the period 3.
    Check(PNoise(2.25, 3) !== PNoise(2.25, 4), "cell 2 tells the periods 3 and 4 apart");
    CheckEqual(PNoise(2.25, -3.7), PNoise(2.25, 3), "a negative period is truncated toward zero");
    CheckEqual(typeof PNoise(0.5, NaN), "number", "a period of NaN");
    [Noise, SNoise, PNoise].forEach(function (f) { CheckEqual(f.length, 4, "declared length"); });
    CheckEqual(GetLoadedLibraries(), ["noise"]);
    Pass();
}
