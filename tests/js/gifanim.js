// GIFAnim: properties from the frame scan, frames drawn into the render target in RGB565
// program: linux
// colours, transparency, offsets, skipping, comments and the messages.
// fixture: gif
// expect: ^>>> init_gifanim$
Include("check.js");

function Rgb(bm, x, y) {
    var c = bm.GetPixel(x, y);
    return [GetRed(c), GetGreen(c), GetBlue(c)];
}

function Setup() {
    var g = new GIFAnim("gif/anim.gif");
    CheckEqual([g.width, g.height, g.frameCount, g.duration, g.maxDelay, g.minDelay],
               [8, 8, 2, 150, 100, 50], "properties");
    CheckEqual(g.filename, "gif/anim.gif");
    CheckEqual(g.GetComment(), "made for Kaxo");

    var bm = new Bitmap(20, 20);
    bm.Clear();
    SetRenderBitmap(bm);
    CheckEqual(g.PlayFrame(0, 0), 50, "the first frame's delay");
    CheckEqual(Rgb(bm, 0, 0), [248, 252, 0], "yellow in RGB565");
    CheckEqual(Rgb(bm, 8, 8), [0, 0, 0], "outside the frame");
    CheckEqual(g.PlayFrame(0, 0), -1, "the last frame");
    CheckEqual(Rgb(bm, 2, 3), [248, 0, 0], "drawn at the frame's own position");
    CheckEqual(Rgb(bm, 3, 3), [248, 252, 0], "transparent pixels leave the target alone");
    CheckEqual(g.PlayFrame(0, 0), 50, "starts over");

    bm.Clear();
    CheckEqual(g.SkipFrame(), -1, "skipping advances");
    CheckEqual(Rgb(bm, 2, 3), [0, 0, 0], "skipping draws nothing");
    CheckEqual(g.PlayFrame(10, 5), 50);
    CheckEqual(Rgb(bm, 10, 5), [248, 252, 0], "offset");
    CheckEqual(Rgb(bm, 9, 5), [0, 0, 0], "left of the offset");
    g.PlayFrame(10, 5);
    CheckEqual(Rgb(bm, 12, 8), [248, 0, 0], "frame x added to the offset");
    bm.Clear();
    g.PlayFrame(-1, -1);
    CheckEqual(Rgb(bm, 0, 0), [0, 0, 0], "a negative offset wraps far outside");

    g.Close();
    g.Close();
    CheckThrows(function () { g.PlayFrame(0, 0); }, "GIF is closed");
    CheckThrows(function () { g.SkipFrame(); }, "GIF is closed");
    CheckThrows(function () { g.GetComment(); }, "GIF is closed");
    CheckEqual(g.frameCount, 2, "properties stay");

    var still = new GIFAnim("gif/still.gif");
    CheckEqual(still.GetComment(), "", "no comment");
    CheckEqual([still.maxDelay, still.minDelay, still.duration], [0, 10000, 0], "no delays");
    CheckEqual(still.PlayFrame(0, 0), -1, "one frame is the last");
    CheckEqual(Rgb(bm, 3, 3), [248, 0, 0]);

    var names = ["gif/missing.gif", "gif/header.gif", "test.js"];
    for (var i = 0; i < names.length; i++)
        CheckThrows(function () { new GIFAnim(names[i]); }, "Could not open GIF '" + names[i] + "'.");
    var cut = new GIFAnim("gif/cut.gif");
    CheckThrows(function () { cut.PlayFrame(0, 0); }, "Error decoding frame");
    CheckThrows(function () { GIFAnim.prototype.PlayFrame.call(bm, 0, 0); }, "GIFAnim");
    CheckEqual(GIFAnim.length, 1);
    Pass();
}
