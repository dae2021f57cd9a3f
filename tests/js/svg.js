// RenderSVG: fitted, anchored at the top left, 96 dots per inch, straight alpha, every pixel
// program: linux
// replaced, and the messages.
// fixture: svg
// expect: ^>>> init_nanosvg$
Include("check.js");

function Rgb(bm, x, y) {
    var c = bm.GetPixel(x, y);
    return [GetRed(c), GetGreen(c), GetBlue(c)];
}

// The bitmap drawn with its alpha over white: shows how transparent each pixel is.
function OverWhite(bm) {
    var white = new Bitmap(bm.width, bm.height);
    SetRenderBitmap(white);
    ClearScreen(0xFFFFFFFF);
    bm.DrawTrans(0, 0);
    SetRenderBitmap(null);
    return white;
}

function Setup() {
    var bm = new Bitmap(400, 400);
    bm.RenderSVG("svg/box.svg");
    CheckEqual(Rgb(bm, 10, 10), [255, 0, 0], "scaled by 4: red");
    CheckEqual(Rgb(bm, 199, 199), [255, 0, 0], "the red square's far corner");
    CheckEqual(Rgb(bm, 300, 100), [0, 0, 255], "straight alpha keeps the colour");
    CheckEqual(Rgb(bm, 10, 205), [0, 0, 0], "below the drawing: black");
    var shown = OverWhite(bm);
    CheckEqual(Rgb(shown, 10, 10), [255, 0, 0], "opaque");
    var blue = Rgb(shown, 300, 100);
    Check(Math.abs(blue[0] - 127) <= 2 && blue[2] === 255, "half transparent: " + blue);
    CheckEqual(Rgb(shown, 10, 205), [255, 255, 255], "below the drawing: transparent");
    var before = [];
    for (var y = 0; y < 400; y += 37) before.push(bm.GetPixel(200, y), bm.GetPixel(5, y));
    bm.RenderSVG("svg/box.svg");
    var after = [];
    for (var y2 = 0; y2 < 400; y2 += 37) after.push(bm.GetPixel(200, y2), bm.GetPixel(5, y2));
    CheckEqual(after, before, "rendering twice gives the same pixels");

    var inch = new Bitmap(96, 96);
    inch.RenderSVG("svg/inches.svg");
    CheckEqual(Rgb(inch, 95, 47), [0, 255, 0], "one inch is 96 pixels");
    CheckEqual(Rgb(inch, 95, 49), [0, 0, 0], "half an inch high");

    var tall = new Bitmap(40, 40);
    tall.RenderSVG("svg/viewbox.svg");
    CheckEqual(Rgb(tall, 19, 39), [255, 0, 0], "a view box gives the size");
    CheckEqual(Rgb(tall, 21, 10), [0, 0, 0], "right of it");
    tall.RenderSVG("svg/nosize.svg");
    CheckEqual(Rgb(tall, 5, 5), [255, 0, 0], "no size: its own scale");
    CheckEqual(Rgb(OverWhite(tall), 15, 5), [255, 255, 255], "the rest replaced by transparency");

    CheckThrows(function () { bm.RenderSVG("svg/missing.svg"); }, "Could not open SVG image 'svg/missing.svg'.");
    CheckThrows(function () { bm.RenderSVG("svg/bad.svg"); }, "Could not open SVG image 'svg/bad.svg'.");
    CheckThrows(function () { Bitmap.prototype.RenderSVG.call({}, "svg/box.svg"); }, "Bitmap");
    var d = Object.getOwnPropertyDescriptor(Bitmap.prototype, "RenderSVG");
    Check(!d.writable && !d.enumerable && !d.configurable, "method attributes");
    CheckEqual(Bitmap.prototype.RenderSVG.length, 1);
    // Bitmaps that native code makes have the method too.
    var made = glGetTexImage(GL.TEXTURE_2D, 0);
    Check(made instanceof Object && !(made instanceof Bitmap), "a bitmap made by native code");
    CheckEqual(typeof made.RenderSVG, "function", "RenderSVG on the registry prototype");
    Pass();
}
