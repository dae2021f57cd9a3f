// VGM music on the OPL2 FM chip (DOS program, started with -f so that the MIDI driver leaves
// the chip alone): writes a small song as a VGM file, then plays it over and over while the
// frames go by. Press Esc to leave; the end of the run silences the chip.
// program: dos
// flags: -f
var SAMPLES_PER_SECOND = 44100;

// The commands of a C major scale on channel 0: an organ-like voice, then each note for a
// quarter of a second with a short gap.
function ScaleCommands() {
    var c = [];
    function write(reg, value) { c.push(0x5A, reg, value); }
    function wait(samples) { c.push(0x61, samples & 255, samples >> 8); }
    var voice = [[0x20, 0x01], [0x23, 0x01], [0x40, 0x10], [0x43, 0x00], [0x60, 0xF0],
                 [0x63, 0xF0], [0x80, 0x77], [0x83, 0x77], [0xC0, 0x00]];
    voice.forEach(function (r) { write(r[0], r[1]); });
    // F-numbers of block 4: frequency * 2^16 / 49716.
    var notes = [262, 294, 330, 349, 392, 440, 494, 523];
    notes.forEach(function (hz) {
        var f = Math.round(hz * 65536 / 49716);
        write(0xA0, f & 255);
        write(0xB0, 0x20 | 4 << 2 | f >> 8);  // key on
        wait(SAMPLES_PER_SECOND / 4);
        write(0xB0, 4 << 2 | f >> 8);         // key off
        wait(SAMPLES_PER_SECOND / 20);
    });
    c.push(0x66);
    return c;
}

function Little32(bytes, at, value) {
    for (var i = 0; i < 4; i++) bytes[at + i] = (value >>> (8 * i)) & 255;
}

function WriteSong(name, commands) {
    var bytes = [];
    for (var i = 0; i < 0x40; i++) bytes.push(0);
    bytes[0] = 0x56, bytes[1] = 0x67, bytes[2] = 0x6D, bytes[3] = 0x20;  // "Vgm "
    Little32(bytes, 0x08, 0x171);                  // version 1.71
    Little32(bytes, 0x34, 0x40 - 0x34);            // the commands start at 0x40
    bytes = bytes.concat(commands);
    Little32(bytes, 0x04, bytes.length - 4);       // the size after this field
    var f = new File(name, "wb");
    f.WriteBytes(bytes);
    f.Close();
}

var last = -1;

function Setup() {
    if (typeof VgmLoad != "function") {
        Println("VGM music plays on the OPL2 chip of the DOS program: run this with KAXO.EXE.");
        Stop();
        return;
    }
    WriteSong("SCALE.VGM", ScaleCommands());
    VgmLoad("SCALE.VGM");
    VgmPlay();
}

function Loop() {
    var position = VgmPos();
    if (position < last) Println("the scale starts again");
    last = position;
}
