// Run by mpeg1_vcd.sh with a video CD: its sample rate, then a seek to its duration and one a
// second past it, each picture saved.
Include("check.js");

function Setup() {
    var clip = new MPEG1(ARGS[1], false);
    CheckEqual(clip.samplerate, 44100, "sample rate of a video CD");
    CheckEqual(clip.has_video, true, "has_video");
    clip.Seek(clip.duration);
    SaveBmpImage("at_end.bmp");
    ClearScreen(EGA.BLACK);
    clip.Seek(clip.duration + 1);
    SaveBmpImage("past_end.bmp");
    clip.Close();
    Pass();
}
