// An interpreter warning is reported and becomes the last error, as does Gc(true).
// expect: ^>>> test.js:5: warning: function statements are not standard$
// expect: ^>>> garbage collected
// expect-error: garbage collected
if (true) { function f() {} }
function Setup() { Println("TEST END"); Gc(true); Stop(); }
function Loop() {}
