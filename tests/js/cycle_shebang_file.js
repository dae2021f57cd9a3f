#!/usr/bin/kaxo -r
function Setup() {}
function Loop() {}
// expect-error: SyntaxError: test.js:1
