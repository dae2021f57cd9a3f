// A first sketch: a ribbon of colour that follows the mouse and slowly fades away.
var mouseX = 320, mouseY = 240, t = 0;

function Setup() { ClearScreen(EGA.BLACK); }

function Input(event) { mouseX = event.x; mouseY = event.y; }

function Loop() {
    FilledBox(0, 0, SizeX() - 1, SizeY() - 1, Color(0, 0, 0, 20));   // fade what is there
    t += 0.08;
    var x = mouseX + Math.cos(t) * 70, y = mouseY + Math.sin(t * 1.7) * 50;
    FilledCircle(x, y, 16, Color(128 + 127 * Math.sin(t), 128 + 127 * Math.sin(t + 2), 128 + 127 * Math.sin(t + 4), 200));
    TextXY(8, 8, "Move the mouse - Esc ends", EGA.WHITE, -1);
}
