// An error in Loop() ends the frames, OnExit() runs, and the error is the exit report's.
// expect: ^>>> Error calling Loop: Error: broken in frame 3
// expect: ^ONEXIT$
// expect-error: broken in frame 3
var frames = 0;
function Setup() {}
function Loop() { if (++frames == 3) throw new Error("broken in frame 3"); }
function OnExit() { Println("ONEXIT"); }
