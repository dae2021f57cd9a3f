// Shows one frame and ends: what bench/run times against the bare program in startup_bare.cpp.
function Setup() {}

function Loop() {
    FilledBox(10, 10, 100, 100, EGA.RED);
    Stop();
}
