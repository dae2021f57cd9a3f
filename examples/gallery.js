// A gallery of what Kaxo draws: shapes on the first page, the thirteen blend modes on the
// second. Space or a mouse click turns the page; Esc ends.

var page = 0, frame = 0;
var CELL_W = 160, CELL_H = 120;
var MODES = ["NONE", "ALPHA", "ADD", "DARKEN", "LIGHTEN", "DIFFERENCE", "EXCLUSION", "MULTIPLY",
             "SCREEN", "OVERLAY", "HARDLIGHT", "DODGE", "BURN", "LINEAR_BURN"];
var font, sky;

function Setup() {
    font = new Font();
    // A soft picture made from a BlurHash text, for the blend modes to work on.
    sky = new Bitmap("LEHV6nWB2yk8pyo0adR*.7kCMdnj", CELL_W - 8, CELL_H - 24);
}

function Input(event) {
    if ((event.key & 0xFF) == 32 || (event.key == -1 && event.buttons)) page = 1 - page;
}

function Hue(h, alpha) {
    return Color(128 + 127 * Math.sin(h), 128 + 127 * Math.sin(h + 2.1), 128 + 127 * Math.sin(h + 4.2),
                 alpha === undefined ? 255 : alpha);
}

function Label(cell, text) {
    var x = (cell % 4) * CELL_W, y = Math.floor(cell / 4) * CELL_H;
    font.DrawStringCenter(x + CELL_W / 2, y + CELL_H - 14, text, EGA.WHITE, -1);
}

function Frame(cell) {
    var x = (cell % 4) * CELL_W, y = Math.floor(cell / 4) * CELL_H;
    Box(x + 2, y + 2, x + CELL_W - 3, y + CELL_H - 3, Color(60, 60, 90));
    return { x: x + CELL_W / 2, y: y + (CELL_H - 16) / 2, left: x, top: y };
}

function Shapes() {
    var t = frame / 30, c;
    c = Frame(0);
    for (var i = 0; i < 12; i++) {
        var a = t + i * Math.PI / 6;
        CustomLine(c.x, c.y, c.x + Math.cos(a) * 55, c.y + Math.sin(a) * 42, 1 + (i % 4), Hue(a));
    }
    Label(0, "CustomLine");
    c = Frame(1);
    for (var r = 8; r <= 44; r += 9) CustomCircle(c.x, c.y, r, 1 + r / 20, Hue(r / 10 + t));
    Label(1, "CustomCircle");
    c = Frame(2);
    for (var k = 0; k < 5; k++) Ellipse(c.x, c.y, 65 - k * 12, 12 + k * 8, Hue(k + t));
    CustomEllipse(c.x, c.y, 30, 30, 3, EGA.WHITE);
    Label(2, "Ellipse");
    c = Frame(3);
    for (var s = 0; s < 6; s++) CustomCircleArc(c.x, c.y, 46 - s * 7, t * 40 + s * 20, t * 40 + s * 20 + 150, 3, Hue(s));
    Label(3, "CircleArc");
    c = Frame(4);
    var star = [];
    for (var p = 0; p < 10; p++) {
        var ang = -Math.PI / 2 + p * Math.PI / 5 + t / 3, rad = p % 2 ? 19 : 46;
        star.push([c.x + Math.cos(ang) * rad, c.y + Math.sin(ang) * rad]);
    }
    FilledPolygon(star, Color(255, 200, 40));
    Label(4, "FilledPolygon");
    c = Frame(5);
    for (var b = 0; b < 6; b++)
        FilledBox(c.left + 16 + b * 18, c.top + 10 + b * 9, c.left + 70 + b * 10, c.top + 60 + b * 6, Hue(b + t, 150));
    Label(5, "FilledBox");
    c = Frame(6);
    for (var f = 0; f < 7; f++)
        FilledCircle(c.x + Math.cos(t + f) * 40, c.y + Math.sin(t * 1.3 + f) * 25, 20, Hue(f, 120));
    Label(6, "FilledCircle");
    c = Frame(7);
    FilledEllipse(c.x, c.y, 60, 22 + 16 * Math.sin(t), Color(40, 160, 255, 180));
    FilledEllipse(c.x, c.y, 30 + 20 * Math.cos(t), 40, Color(255, 80, 120, 180));
    Label(7, "FilledEllipse");
    c = Frame(8);
    sky.Draw(c.left + 4, c.top + 4);
    Label(8, "Bitmap(blurhash)");
    c = Frame(9);
    var zoom = 1.5 + Math.sin(t);
    sky.DrawAdvanced(40, 20, 60, 45, c.left + 24 - zoom * 10, c.top + 6, 112 + zoom * 10, 90);
    Label(9, "DrawAdvanced");
    c = Frame(10);
    var dots = [];
    for (var yy = 0; yy < 48; yy++)
        for (var xx = 0; xx < 64; xx++)
            dots.push(Hue((xx + yy) / 10 + t));
    DrawArray(dots, c.left + 48, c.top + 28, 64, 48);
    Label(10, "DrawArray");
    c = Frame(11);
    Box(c.left + 20, c.top + 10, c.left + 140, c.top + 96, EGA.LIGHT_GREEN);
    Line(c.left + 20, c.top + 53, c.left + 140, c.top + 53, EGA.LIGHT_GREEN);
    FloodFill(c.x, c.top + 30, Color(30, 90, 30));
    FloodFill(c.x, c.top + 80, Color(30, 30, 90));
    Label(11, "FloodFill");
    c = Frame(12);
    for (var q = 0; q < 300; q++) Plot(c.left + 10 + (q * 37) % 140, c.top + 8 + (q * 53 + frame) % 90, Hue(q));
    Label(12, "Plot");
    c = Frame(13);
    font.DrawStringCenter(c.x, c.y - 20, "Font", EGA.YELLOW, -1);
    font.DrawStringCenter(c.x, c.y, "DrawString", EGA.WHITE, EGA.BLUE);
    TextXY(c.left + 20, c.y + 20, "TextXY", EGA.LIGHT_CYAN, -1);
    Label(13, "Text");
    c = Frame(14);
    for (var g = 0; g < 8; g++) {
        var sprite = sprites[g % sprites.length];
        sprite.DrawTrans(c.left + 10 + g * 14, c.top + 22 + 16 * Math.sin(t + g));
    }
    Label(14, "DrawTrans");
    c = Frame(15);
    font.DrawStringCenter(c.x, c.y - 8, "Space: blend", EGA.LIGHT_GREY, -1);
    font.DrawStringCenter(c.x, c.y + 8, "modes", EGA.LIGHT_GREY, -1);
}

// Round sprites whose alpha falls off towards the edge.
var sprites = [];
function MakeSprites() {
    for (var s = 0; s < 3; s++) {
        var px = [];
        for (var y = 0; y < 40; y++)
            for (var x = 0; x < 40; x++) {
                var d = Math.sqrt((x - 19.5) * (x - 19.5) + (y - 19.5) * (y - 19.5)) / 20;
                var a = d >= 1 ? 0 : Math.floor(255 * (1 - d * d));
                px.push(((a << 24) | (Hue(s * 2) & 0xFFFFFF)) >>> 0);
            }
        sprites.push(new Bitmap(px, 40, 40));
    }
}

function BlendModes() {
    var t = frame / 40;
    for (var mode = 0; mode <= 13; mode++) {
        var c = Frame(mode);
        TransparencyEnabled(1);
        sky.Draw(c.left + 4, c.top + 4);
        TransparencyEnabled(mode);
        for (var k = 0; k < 3; k++) {
            var a = t + k * 2.1;
            FilledCircle(c.x + Math.cos(a) * 17, c.y + Math.sin(a) * 17, 27,
                         [Color(255, 60, 60, 200), Color(60, 255, 60, 200), Color(60, 60, 255, 200)][k]);
        }
        TransparencyEnabled(1);
        Label(mode, mode + " " + MODES[mode]);
    }
    var last = Frame(14);
    font.DrawStringCenter(last.x, last.y - 8, "three circles of", EGA.LIGHT_GREY, -1);
    font.DrawStringCenter(last.x, last.y + 8, "alpha 200 each", EGA.LIGHT_GREY, -1);
    last = Frame(15);
    font.DrawStringCenter(last.x, last.y, "Space: shapes", EGA.LIGHT_GREY, -1);
}

function Loop() {
    if (!sprites.length) MakeSprites();
    ClearScreen(Color(16, 16, 32));
    if (page == 0) Shapes(); else BlendModes();
    frame++;
}
