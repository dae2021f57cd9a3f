// The GL functions exist from Setup() on, not in the script's top-level code.
// expect-error: 'glInit' is not defined
glInit();
function Setup() {}
function Loop() {}
