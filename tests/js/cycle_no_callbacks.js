// A script without Loop() and Setup() ends with both messages; the last one is the error.
// expect: ^>>> Script has no Loop\(\) function$
// expect: ^>>> Function Input not found in test.js -> input disabled$
// expect-error: Script has no Setup() function
var x = 1;
