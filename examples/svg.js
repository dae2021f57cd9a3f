// RenderSVG: an SVG drawing rendered into a bitmap, scaled to fit, and drawn with its alpha.
var picture;

function Setup() {
    picture = new Bitmap(300, 300);
    picture.RenderSVG("kaxo.svg");
}

function Loop() {
    ClearScreen(Color(40, 40, 60));
    picture.DrawTrans(10, 10);
}
