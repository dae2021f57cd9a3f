// IniFile: lookups with and without a section, and its errors.
// fixture: sample.ini
// fixture: windows.ini
Include("check.js");

function Setup() {
    var ini = new IniFile("sample.ini");
    CheckEqual(ini.filename, "sample.ini");
    CheckEqual(ini.Get("w"), "640", "first match in any section");
    CheckEqual(ini.Get("Video", "w"), "320", "in a named section");
    CheckEqual(ini.Get("VIDEO", "KEY"), "a\tb", "case-insensitive, unquoted escapes");
    CheckEqual(ini.Get("plain"), "a b ; c", "inner blanks and semicolons stay");
    CheckEqual(ini.Get("empty"), null, "a key without a value is unknown");
    CheckEqual(ini.Get("quoted"), null, "an empty quoted value is unknown");
    CheckEqual(ini.Get("nothing", "w"), null, "missing section");
    var d = Object.getOwnPropertyDescriptor(ini, "filename");
    Check(!d.writable && !d.configurable, "filename is read-only");
    // A file saved by a Windows editor: a byte-order mark and CR LF line ends.
    var windows = new IniFile("windows.ini");
    CheckEqual(windows.Get("Sec", "w"), "320", "the first section after the mark");
    CheckEqual(windows.Get("Unclosed", "name"), "a b", "a header without ] ends before the CR");
    CheckEqual(windows.Get("plain"), "c", "the CR ends a value");
    CheckThrows(function () { new IniFile("missing.ini"); }, "cannot open file 'missing.ini'");
    CheckThrows(function () { IniFile.prototype.Get.call(new ByteArray(), "w"); }, "IniFile");
    Pass();
}
