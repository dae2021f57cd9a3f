// Saves a large picture over and over, each time in a colour of its own, until the program is
// killed (save_kills.sh): every file that a save left must be one whole picture.
var bitmap;
var frame = 0;

function Setup() {
    bitmap = new Bitmap(1200, 1200, 0);
    Println("READY");
}

function Loop() {
    frame++;
    SetRenderBitmap(bitmap);
    ClearScreen(Color(frame % 256, (frame * 7) % 256, (frame * 13) % 256));
    SetRenderBitmap();
    bitmap.SaveBmpImage("target.bmp");
}
