// Where the examples put the files that they make: the folder they run in, unless that is
// Kaxo's source tree (its examples folder or the one above it), whose files they would change;
// there they write into the temporary folder. Each example says where it wrote.
function OutputPath(name) {
    var in_tree = FileExists("../examples/lib/output.js") || FileExists("examples/lib/output.js");
    if (!in_tree) return name;
    var temp = GetEnv("TMPDIR") || GetEnv("TEMP") || GetEnv("TMP") || (LINUX.valueOf() ? "/tmp" : ".");
    return temp.replace(/[\/\\]$/, "") + "/" + name;
}
