// The VGM player's script functions on the simulated OPL2: loading from files and ZIP entries,
// the messages for bad files, and the position while the song loops, stops and restarts.
// program: dos
// flags: -f
// fixture: vgm
// expect: ^>>> VGM playback resolution is 1002Hz$
Include("check.js");

// The song's commands: four register writes, a wait of a 60th (next command at 13), a write and
// a wait of a 50th (next at 17), and the end, which starts it again from 0.
var waiting_at = [0, 13, 17];

// Nothing loaded: these do nothing and throw nothing.
VgmPlay();
VgmStop();
VgmDiscard();
CheckEqual(VgmPos(), 0);

CheckThrows(function () { VgmLoad("vgm/none.vgm"); }, "Could not read VGM 'vgm/none.vgm'");
CheckThrows(function () { VgmLoad("vgm/songs.zip=none.vgm"); },
            "Could not read VGM 'vgm/songs.zip=none.vgm'");
CheckThrows(function () { VgmLoad("vgm/packed.vgz"); }, "VGM header error.");
CheckThrows(function () { VgmLoad("vgm/cut.vgm"); }, "VGM format error.");
CheckThrows(function () { VgmLoad("vgm/old.vgm"); }, "only VGM >= 1.51 is supported.");
// A file that failed its checks cannot be played.
VgmPlay();
Sleep(20);
CheckEqual(VgmPos(), 0);

function Positions(count) {
    var seen = [];
    for (var i = 0; i < count; i++) {
        seen.push(VgmPos());
        Sleep(3);
    }
    return seen;
}

function CheckLooping(seen) {
    var moved = false;
    for (var i = 0; i < seen.length; i++) {
        Check(waiting_at.indexOf(seen[i]) >= 0, "position " + seen[i] + " is a waiting point");
        if (seen[i] != 0) moved = true;
    }
    Check(moved, "the song advanced");
}

function Play(name) {
    VgmLoad(name);
    CheckEqual(VgmPos(), 0);
    VgmPlay();
    CheckLooping(Positions(30));
}

Play("vgm/song.vgm");
Play("vgm/songs.zip=song.vgm");

// Stopping keeps the position; playing again starts from the beginning.
VgmStop();
var stopped = VgmPos();
Sleep(60);
CheckEqual(VgmPos(), stopped);
VgmPlay();
CheckLooping(Positions(20));

// Discarding releases the song: nothing to play any more.
VgmDiscard();
CheckEqual(VgmPos(), 0);
VgmPlay();
Sleep(20);
CheckEqual(VgmPos(), 0);

// The song left playing is stopped by the end of the run.
VgmLoad("vgm/song.vgm");
VgmPlay();
function Setup() { Pass(); }
