// A 24-bit screen: colours keep their layout, alpha reads 0, and blending still works.
// flags: -b 24
Include("check.js");

function Setup() {
    CheckEqual(GetScreenMode(), 24);
    CheckEqual(GetAlpha(0x80FF0000), 0, "no alpha at 24 bits");
    CheckEqual(GetRed(0x80FF0000), 255);
    CheckEqual(GetRed(Color(255, 0, 0)), 255, "Color follows the screen's layout");
    ClearScreen(Color(64, 80, 96));
    FilledBox(0, 0, 9, 9, Color(16, 32, 48, 128));
    CheckEqual(GetPixel(5, 5) & 0xFFFFFF, 0x283848, "mode 1 at 24 bits");
    var sprite = new Bitmap(2, 2, Color(16, 32, 48, 128));
    ClearScreen(Color(64, 80, 96));
    sprite.DrawTrans(3, 3);
    CheckEqual(GetPixel(3, 3) & 0xFFFFFF, 0x283848, "32-bit sprite over a 24-bit screen");
    var copy = new Bitmap(0, 0, 8, 8);
    ClearScreen(0);
    copy.DrawTrans(0, 0);
    CheckEqual(GetPixel(4, 4) & 0xFFFFFF, 0x283848, "a 24-bit bitmap is opaque");
    ClearScreen(0);
    new Bitmap([0xFFFF0000, 0xFF0000FF], 2, 1).DrawAdvanced(0, 0, 2, 1, 0, 0, 4, 2);
    CheckEqual([GetPixel(0, 0) & 0xFFFFFF, GetPixel(3, 1) & 0xFFFFFF], [0xFF0000, 0xFF], "scaled across depths");
    Pass();
}
