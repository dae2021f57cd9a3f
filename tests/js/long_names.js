// A name longer than any path is refused at once with the class's message: the media library's
// loaders take time that grows with the square of a name's length (a 64 KiB name took seconds,
// so this megabyte would take many minutes).
Include("check.js");

function Setup() {
    var name = "a";
    while (name.length < 1 << 20) name += name;
    var start = Date.now();
    CheckThrows(function () { new Bitmap(name); }, "Can't load image 'aaaa");
    CheckThrows(function () { new Sample(name); }, "Can't load sample 'aaaa");
    CheckThrows(function () { new Bitmap("x.zip=" + name); }, "Can't load image 'x.zip=aaaa");
    var took = Date.now() - start;
    Check(took < 10000, "three long names took " + took + " ms");
    Pass();
}
