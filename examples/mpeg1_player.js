// Plays an MPEG-1 clip with its sound in the middle of the screen and loops it.
// Keys: Left and Right jump a second back or ahead, R starts again, Escape ends.
// Run from this folder: ../run -r mpeg1_player.js [clip.mpg]   (a tiny clip by default)
var clip;

function Setup() {
    var name = ARGS.length > 1 ? ARGS[1] : "clip.mpg";
    clip = new MPEG1(name, true);
    Println(name + ": " + clip.width + " x " + clip.height + " at " + clip.framerate +
            " pictures per second, sound at " + clip.samplerate + " Hz, " +
            clip.duration.toFixed(2) + " s");
    ClearScreen(EGA.BLACK);
}

function Loop() {
    var x = (SizeX() - clip.width) >> 1, y = (SizeY() - clip.height) >> 1;
    clip.Play(x, y);
    if (clip.HasEnded()) clip.Rewind();
    FilledBox(0, SizeY() - 16, SizeX() - 1, SizeY() - 1, EGA.BLACK);
    TextXY(8, SizeY() - 12, "time " + clip.CurrentTime().toFixed(2) + " s   Left/Right: jump   R: again",
           EGA.WHITE, NO_COLOR);
}

function Input(e) {
    var code = ScanCode(e.key);
    if (code === KEY.Code.KEY_LEFT) clip.Seek(clip.CurrentTime() - 1);
    else if (code === KEY.Code.KEY_RIGHT) clip.Seek(clip.CurrentTime() + 1);
    else if (CompareKey(e.key, "r")) clip.Rewind();
}
