// Plays the clip named on the command line without sound and prints each whole second of its
// clock, so that bench/run can read the resident size early and late in the clip.
var clip, shown = -1;

function Setup() {
    clip = new MPEG1(ARGS[1], false);
    SetFramerate(60);
}

function Loop() {
    clip.Play(0, 0);
    var second = Math.floor(clip.CurrentTime());
    if (second !== shown) Println("SECOND " + (shown = second));
    if (clip.HasEnded()) Stop();
}
