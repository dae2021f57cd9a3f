// GIFAnim: an animated GIF played at its own pace in the middle of the screen.
var gif, next = 0;

function Setup() {
    gif = new GIFAnim("spinner.gif");
    Println(gif.filename + ": " + gif.width + "x" + gif.height + ", " + gif.frameCount +
            " frames, " + gif.duration + " ms");
}

function Loop() {
    if (MsecTime() < next) return;
    var delay = gif.PlayFrame((SizeX() - gif.width) / 2, (SizeY() - gif.height) / 2);
    next = MsecTime() + (delay < 0 ? gif.minDelay : delay);
}
