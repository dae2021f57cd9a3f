// Noise: a drifting cloud field from three-dimensional gradient noise, the third axis being time.
var t = 0;

function Setup() {
    SetFramerate(30);
}

function Loop() {
    var step = 4;
    for (var y = 0; y < SizeY(); y += step) {
        for (var x = 0; x < SizeX(); x += step) {
            var n = Noise(x / 80, y / 80, t);
            var grey = Math.floor(n * 255);
            FilledBox(x, y, x + step - 1, y + step - 1, Color(grey / 2, grey, 255));
        }
    }
    TextXY(8, 8, "Noise(x, y, t)  -  press Esc to leave", Color(255, 255, 255), -1);
    t += 0.02;
}
