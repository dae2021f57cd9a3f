// Allocates in every frame; prints the frame count so that the caller can sample its memory.
var frames = 0;
function Setup() { SetFramerate(100000); }
function Loop() {
    var garbage = [];
    for (var i = 0; i < 100; i++) garbage.push({ n: i, s: "text " + i });
    frames++;
    if (frames % 1000 == 0) Println("FRAME " + frames);
    if (frames == 10000) Stop();
}
