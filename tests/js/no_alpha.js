// Option a: alpha drawing off. Modes are stored but never applied, and DrawTrans copies.
// program: linux
// flags: -a
Include("check.js");

function Setup() {
    ClearScreen(Color(64, 80, 96));
    FilledBox(0, 0, 9, 9, Color(16, 32, 48, 128));
    CheckEqual(GetPixel(5, 5), 0xFE102030, "solid from the start");
    TransparencyEnabled(2);
    FilledBox(0, 0, 9, 9, Color(1, 2, 3, 4));
    CheckEqual(GetPixel(5, 5), 0xFE010203, "a stored mode stays solid");
    new Bitmap(2, 2, Color(200, 0, 0, 10)).DrawTrans(20, 20);
    CheckEqual(GetPixel(21, 21), 0xFEC80000, "DrawTrans is a plain copy");
    Pass();
}
