// A runaway recursion ends the run with the place where the stack ran out: function, file, line.
// expect-error: stack overflow
// expect: ^	at deep \(test.js:4\)$
function deep(n) {
    return deep(n + 1) + 1;
}
function Setup() { deep(0); }
function Loop() {}
