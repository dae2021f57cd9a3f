// Damaged files that took the program down in the media libraries' readers (found by the fuzz
// harnesses) are refused with the usual messages, and the valid files beside them still load.
// program: linux
// fixture: damaged
// fixture: media
// fixture: ogg
Include("check.js");

function Setup() {
    // A frame whose header is no frame, a frame of a gigabyte, runs that leave their lines.
    ["damaged/prefix.flc", "damaged/huge-frame.flc", "damaged/run.flc"].forEach(function (p) {
        CheckThrows(function () { FlicOpen(p); }, "Could not open FLC/FLI " + p);
    });
    FlicOpen("media/wave.flc");
    CheckEqual([FLIC_WIDTH.valueOf(), FLIC_HEIGHT.valueOf()], [16, 8], "a whole FLC still plays");
    FlicClose();

    // Data chunks that claim more than the file holds.
    ["damaged/two-data.wav", "damaged/long-chunk.wav"].forEach(function (p) {
        CheckThrows(function () { new Sample(p); }, "Can't load sample '" + p + "'");
    });
    CheckEqual(new Sample("media/tone8.wav").bits, 8, "a whole WAV still loads");

    // Comment counts past their packet; a page damaged in the middle, which made seeking fail
    // the decoder's own checks; a last page whose checksum is wrong, which seeking passed over
    // and then failed the same checks; a last page whose position lies far beyond the samples
    // that its packets hold, which failed them too; a sparse codebook whose code lengths make
    // no code, on which the decoder left memory behind; a lookup table whose size the
    // decoder's arithmetic turns negative; a last page of another version than 0, which
    // seeking can't find and then failed the decoder's checks.
    var oggs = ["damaged/comments.ogg", "damaged/pages.ogg", "damaged/checksum.ogg",
                "damaged/granule.ogg", "damaged/codebook-leak.ogg", "damaged/codebook-size.ogg",
                "damaged/page-version.ogg"];
    oggs.forEach(function (p) {
        CheckThrows(function () { new Ogg(p); }, "Could not open '" + p + "'");
    });
    // Songs whose track chunks hold more than their events: the library walked those bytes
    // too, which never ended on one and overwrote the stack on the other. A header that claims
    // more than the file is refused; bytes after a track's end event are no longer handed on.
    CheckThrows(function () { new Midi("damaged/overlapping-track.mid"); },
                "Can't load midi 'damaged/overlapping-track.mid'");
    new Midi("damaged/patch-scan.mid");
    Check(new Midi("media/tune.mid").length > 0, "a whole song still measures");

    // Damaged JPEGs: a sequential frame whose components are coded again by later scans, and a
    // progressive scan with more data than its one block holds.
    ["damaged/rescan-1.jpg", "damaged/rescan-2.jpg", "damaged/rescan-3.jpg",
     "damaged/band-overrun.jpg"].forEach(function (p) {
        CheckThrows(function () { new Bitmap(p); }, "Can't load image '" + p + "'");
    });
    CheckEqual(new Bitmap("media/progressive.jpg").width, 4, "a whole progressive JPEG still loads");

    var tone = new Ogg("ogg/tone.ogg");
    tone.Seek(100000);
    CheckEqual(tone.channels, 1, "a whole Ogg still opens and seeks");
    // A stream cut from a live one: its positions start 600 s in, as where it was cut.
    var live = new Ogg("ogg/live-cut.ogg");
    live.Seek(50000);
    CheckEqual(live.channels, 1, "a stream whose positions start late opens and seeks");
    Pass();
}
