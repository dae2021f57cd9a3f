// Run by mpeg1_play.sh with a clip: saves the picture that an exact seek shows, plays the clip
// to its end with sound, and saves the last picture.
Include("check.js");

var clip, phase = "play", after_end = 0;

function Setup() {
    clip = new MPEG1(ARGS[1], true);
    CheckEqual(SOUND_AVAILABLE.valueOf(), true, "sound output");
    clip.Seek(0.5);
    SaveBmpImage("seek.bmp");
    clip.Rewind();
    clip.Play(0, 0);
}

function Loop() {
    clip.Play(0, 0);
    if (!clip.HasEnded()) return;
    if (after_end++ === 0) SaveBmpImage("last.bmp");
    // The ring is silent from the end on; give the voice time to play some of the silence.
    if (after_end > 15) {
        clip.Close();
        Pass();
    }
}
