// An error in Setup() ends the run without frames and without OnExit().
// expect-error: Error calling Setup
function Setup() { null.x; }
function Loop() { Println("FRAME"); }
function OnExit() { Println("ONEXIT"); }
