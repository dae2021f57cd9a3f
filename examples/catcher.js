// Star Catcher: stars fall from the night sky; catch them in the basket, which follows the
// mouse (or the arrow keys). Three stars lost and the night is over; Space or a click begins
// another. Every sound is made by the script itself and written as a small WAV file.

var W, H;
var basket = { x: 320, w: 70 };
var stars = [], sparks = [], skyStars = [];
var score = 0, best = 0, lives = 3, level = 1, over = false, frame = 0;
var sounds = {}, font, title;

// --- sounds: a few lines of synthesis and a WAV writer ---------------------------------------

var RATE = 22050;
// The files it makes go where OutputPath() says.
Include(ARGS[0].replace(/[^\/\\]*$/, "") + "lib/output.js");

function WriteWav(name, samples) {
    var bytes = new ByteArray();
    function text(s) { for (var i = 0; i < s.length; i++) bytes.Push(s.charCodeAt(i)); }
    function u32(v) { for (var i = 0; i < 4; i++) bytes.Push((v >>> (8 * i)) & 255); }
    function u16(v) { bytes.Push(v & 255); bytes.Push((v >> 8) & 255); }
    text("RIFF"); u32(36 + samples.length); text("WAVE");
    text("fmt "); u32(16); u16(1); u16(1); u32(RATE); u32(RATE); u16(1); u16(8);
    text("data"); u32(samples.length);
    for (var i = 0; i < samples.length; i++) bytes.Push(samples[i]);
    var path = OutputPath(name);
    var f = new File(path, "w");
    f.WriteInts(bytes);
    f.Close();
    return new Sample(path);
}

// A tone gliding from f1 to f2 Hz, with a soft attack and a decaying tail.
function Tone(seconds, f1, f2, wave) {
    var n = Math.floor(seconds * RATE), out = [], phase = 0;
    for (var i = 0; i < n; i++) {
        var k = i / n, f = f1 + (f2 - f1) * k;
        phase += 2 * Math.PI * f / RATE;
        var v = wave == "square" ? (Math.sin(phase) > 0 ? 1 : -1) : Math.sin(phase);
        var envelope = Math.min(1, i / 200) * Math.pow(1 - k, 2);
        out.push(Math.round(128 + 90 * v * envelope));
    }
    return out;
}

function MakeSounds() {
    sounds.catch1 = WriteWav("catch.wav", Tone(0.12, 660, 1320, "sine"));
    sounds.catch2 = WriteWav("gold.wav", Tone(0.08, 880, 880, "sine").concat(Tone(0.16, 1320, 1760, "sine")));
    sounds.miss = WriteWav("miss.wav", Tone(0.25, 220, 90, "square"));
    var fall = Tone(0.2, 523, 523, "sine").concat(Tone(0.2, 392, 392, "sine"), Tone(0.5, 262, 196, "sine"));
    sounds.over = WriteWav("over.wav", fall);
}

function Play(sound) {
    if (SOUND_AVAILABLE.valueOf()) sound.Play(200, 128, false);
}

// --- the game ----------------------------------------------------------------------------------

function Setup() {
    W = SizeX();
    H = SizeY();
    font = new Font();
    for (var i = 0; i < 120; i++)
        skyStars.push({ x: Math.random() * W, y: Math.random() * H, b: 60 + Math.random() * 160 });
    MakeSounds();
    // The title: written small on a transparent bitmap, then copied three times as large onto
    // another one, which is drawn as a sprite over the sky.
    var small = new Bitmap(96, 10, 0);
    SetRenderBitmap(small);
    TextXY(0, 1, "STAR CATCHER", Color(255, 220, 120), -1);
    title = new Bitmap(288, 30, 0);
    SetRenderBitmap(title);
    small.DrawAdvanced(0, 0, 96, 10, 0, 0, 288, 30);
    SetRenderBitmap(null);
    Restart();
}

function Restart() {
    stars = [];
    sparks = [];
    score = 0;
    lives = 3;
    level = 1;
    over = false;
}

function Input(event) {
    if (event.key == -1) {
        basket.x = event.x;
        if (over && event.buttons) Restart();
        return;
    }
    var scancode = event.key >> 8;
    if (scancode == 82) basket.x -= 40;   // left arrow
    if (scancode == 83) basket.x += 40;   // right arrow
    if (over && (event.key & 255) == 32) Restart();
}

function NewStar() {
    var gold = Math.random() < 0.12;
    stars.push({ x: 20 + Math.random() * (W - 40), y: -10, vy: 1.2 + level * 0.35 + Math.random(),
                 spin: Math.random() * 6, gold: gold, r: gold ? 11 : 8 });
}

function Burst(x, y, colour) {
    for (var i = 0; i < 18; i++) {
        var a = Math.random() * 2 * Math.PI, v = 1 + Math.random() * 3;
        sparks.push({ x: x, y: y, vx: Math.cos(a) * v, vy: Math.sin(a) * v - 1, life: 30, c: colour });
    }
}

function Update() {
    basket.x = Math.max(basket.w / 2, Math.min(W - basket.w / 2, basket.x));
    if (!over && frame % Math.max(8, 40 - level * 4) == 0) NewStar();
    var top = H - 40;
    for (var i = stars.length - 1; i >= 0; i--) {
        var s = stars[i];
        s.y += s.vy;
        s.spin += 0.08;
        if (s.y >= top && s.y < top + s.vy + 2 && Math.abs(s.x - basket.x) < basket.w / 2 + s.r / 2) {
            score += s.gold ? 5 : 1;
            Burst(s.x, top, s.gold ? Color(255, 210, 60) : Color(160, 200, 255));
            Play(s.gold ? sounds.catch2 : sounds.catch1);
            stars.splice(i, 1);
            if (score >= level * 15) level++;
        } else if (s.y > H + 10) {
            stars.splice(i, 1);
            if (!over && --lives == 0) {
                over = true;
                best = Math.max(best, score);
                Play(sounds.over);
            } else if (!over) {
                Play(sounds.miss);
            }
        }
    }
    for (var k = sparks.length - 1; k >= 0; k--) {
        var p = sparks[k];
        p.x += p.vx;
        p.y += p.vy;
        p.vy += 0.12;
        if (--p.life <= 0) sparks.splice(k, 1);
    }
}

function DrawStar(x, y, r, spin, colour) {
    var points = [];
    for (var i = 0; i < 10; i++) {
        var a = spin + i * Math.PI / 5, d = i % 2 ? r * 0.45 : r;
        points.push([x + Math.cos(a) * d, y + Math.sin(a) * d]);
    }
    FilledPolygon(points, colour);
}

function Draw() {
    // Night sky: a gradient and twinkling stars.
    for (var y = 0; y < H; y += 4) FilledBox(0, y, W - 1, y + 3, Color(5, 5 + y / 24, 20 + y / 10));
    for (var i = 0; i < skyStars.length; i++) {
        var t = skyStars[i];
        var b = t.b + 60 * Math.sin(frame / 20 + i);
        Plot(t.x, t.y, Color(b, b, 255, 255));
    }
    // The falling stars with a glow added to the sky.
    for (var j = 0; j < stars.length; j++) {
        var s = stars[j];
        TransparencyEnabled(BLEND.ADD);
        FilledCircle(s.x, s.y, s.r * 2, s.gold ? Color(120, 90, 0, 70) : Color(40, 60, 120, 70));
        TransparencyEnabled(BLEND.ALPHA);
        DrawStar(s.x, s.y, s.r, s.spin, s.gold ? Color(255, 215, 70) : Color(230, 240, 255));
    }
    // Sparks.
    TransparencyEnabled(BLEND.ADD);
    for (var k = 0; k < sparks.length; k++) {
        var p = sparks[k];
        FilledCircle(p.x, p.y, 2, (p.c & 0xFFFFFF | (p.life * 8) << 24) >>> 0);
    }
    TransparencyEnabled(BLEND.ALPHA);
    // The basket.
    var bx = basket.x, by = H - 40, half = basket.w / 2;
    FilledPolygon([[bx - half, by], [bx + half, by], [bx + half - 10, by + 24], [bx - half + 10, by + 24]], Color(150, 90, 40));
    for (var l = 0; l < 4; l++) Line(bx - half + 4 + l * 2, by + 6 * l, bx + half - 4 - l * 2, by + 6 * l, Color(200, 140, 70));
    CustomLine(bx - half, by, bx + half, by, 3, Color(230, 170, 90));
    // Score, lives and the title.
    title.DrawTrans(W / 2 - 144, 10);
    font.DrawStringLeft(12, 16, "Score " + score, EGA.WHITE, -1);
    font.DrawStringRight(W - 12, 16, "Level " + level, EGA.WHITE, -1);
    for (var h = 0; h < lives; h++) DrawStar(W - 20 - h * 22, 40, 8, -Math.PI / 2, Color(255, 90, 90));
    if (over) {
        FilledBox(W / 2 - 150, H / 2 - 50, W / 2 + 150, H / 2 + 50, Color(0, 0, 0, 170));
        Box(W / 2 - 150, H / 2 - 50, W / 2 + 150, H / 2 + 50, Color(255, 220, 120));
        font.DrawStringCenter(W / 2, H / 2 - 30, "The night is over", Color(255, 220, 120), -1);
        font.DrawStringCenter(W / 2, H / 2 - 6, "Score " + score + "   Best " + best, EGA.WHITE, -1);
        font.DrawStringCenter(W / 2, H / 2 + 22, "Space or click for another night", EGA.LIGHT_GREY, -1);
    }
}

function Loop() {
    frame++;
    Update();
    Draw();
}
