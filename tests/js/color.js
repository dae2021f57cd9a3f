// Colours: packing at the 32-bit shifts, greys, spilling components and taking them apart.
Include("check.js");

function Setup() {
    CheckEqual(Color(255, 0, 0), 0xFFFF0000, "red");
    CheckEqual(Color(0, 0, 255, 0), 255, "blue without alpha");
    CheckEqual(Color(128), 0xFF808080, "grey");
    CheckEqual(Color(10, 20), 0xFF0A0A0A, "a missing third argument gives a grey");
    CheckThrows(function () { Color(); }, "Color needs one or three number arguments");
    CheckEqual(GetRed(Color(0, 256, 0)), 1, "green 256 spills into red");
    CheckEqual(GetGreen(Color(0, 256, 0)), 0);
    CheckEqual(Color(0, 0, -1), 0xFFFFFFFF, "a negative component sets every bit above it");
    CheckEqual(Color(70000, 0, 0), Color(70000 - 65536, 0, 0), "16-bit components");
    var c = Color(1, 2, 3, 128);
    CheckEqual([GetRed(c), GetGreen(c), GetBlue(c), GetAlpha(c)], [1, 2, 3, 128], "apart");
    CheckEqual(Color.length, 4);
    CheckEqual(BLEND.LINEAR_BURN, 13, "boot names");
    CheckEqual(EGA.WHITE, Color(255, 255, 255));
    Pass();
}
