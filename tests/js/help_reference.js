// The help in the boot archive has a reference entry for every global, class and method that
// the running program registers, in an order in which the editor's word help (which matches
// headings by prefix) lands on the right one, and in lines that fit the help viewer.
Include("check.js");

// The language's own globals; everything else is the program's.
var LANGUAGE = ["Object", "Function", "Array", "String", "Boolean", "Number", "Date", "RegExp",
    "Error", "EvalError", "RangeError", "ReferenceError", "SyntaxError", "TypeError", "URIError",
    "Math", "JSON", "parseInt", "parseFloat", "isNaN", "isFinite", "decodeURI",
    "decodeURIComponent", "encodeURI", "encodeURIComponent", "escape", "unescape", "eval",
    "NaN", "Infinity", "undefined"];
var VIEWER_WIDTH = 73;

// Names that this test and check.js define.
function TestNames() {
    var names = ["LANGUAGE", "VIEWER_WIDTH", "TestNames", "Headings", "Setup", "Loop"];
    var declared = /^(?:function|var)\s+([A-Za-z_$][\w$]*)/gm, match;
    var text = Read("check.js");
    while ((match = declared.exec(text)) !== null) names.push(match[1]);
    return names;
}

// Each "### " heading: its name (the leading word) and the classes named in brackets.
function Headings(lines) {
    var headings = [];
    for (var i = 0; i < lines.length; i++) {
        var m = /^### ([A-Za-z0-9_]+)(.*)$/.exec(lines[i]);
        if (!m) continue;
        var classes = /\[([^\]]*)\]\s*$/.exec(m[2]);
        headings.push({ line: i + 1, name: m[1], text: lines[i],
                        classes: classes ? classes[1].split(/,\s*/) : [] });
    }
    return headings;
}

function Setup() {
    var help = ReadZIP(String(JSBOOT_ZIP), "JSBOOT/help.txt");
    var lines = help.split("\n");
    for (var i = 0; i < lines.length; i++)
        Check(lines[i].length <= VIEWER_WIDTH, "help.txt line " + (i + 1) + " is too wide");
    var headings = Headings(lines);
    Check(headings.length > 50, "help.txt has a reference");

    var g = Function("return this")();
    var skip = LANGUAGE.concat(TestNames());
    var missing = [];
    var has = function (name, cls) {
        return headings.some(function (h) {
            return h.name === name && (!cls || h.classes.indexOf(cls) >= 0);
        });
    };
    Object.getOwnPropertyNames(g).forEach(function (name) {
        if (skip.indexOf(name) >= 0) return;
        if (!has(name)) missing.push(name);
        var value = g[name];
        if (typeof value !== "function" || !value.prototype) return;
        Object.getOwnPropertyNames(value.prototype).forEach(function (method) {
            if (method !== "constructor" && !has(method, name)) missing.push(name + "." + method);
        });
    });
    CheckEqual(missing.join(" "), "", "names without a help entry");

    // Word help opens at the first heading that begins with the word.
    headings.forEach(function (h) {
        var first = headings.filter(function (o) {
            return o.text.indexOf("### " + h.name) === 0;
        })[0];
        CheckEqual(first.name, h.name, "word help for " + h.name + " lands on line " + first.line);
    });
    Pass();
}

function Loop() {}
