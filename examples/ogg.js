// Ogg: a Vorbis file streamed to the sound output; Play() keeps its buffers filled each frame.
var music;

function Setup() {
    music = new Ogg("tone.ogg");
    Println(music.filename + ": " + music.duration + " s, " + music.samplerate + " Hz, " +
            music.channels + " channels");
}

function Loop() {
    music.Play();
    ClearScreen(Color(0, 0, 0));
    TextXY(8, 8, "Playing " + music.CurrentSample() + " of " + music.numsamples +
           "  (space: start again)", Color(255, 255, 255), -1);
}

function Input(e) {
    if (CompareKey(e.key, " ")) music.Rewind();
}

function OnExit() {
    music.Close();
}
