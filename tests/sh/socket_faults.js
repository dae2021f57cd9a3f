// Kaxo's half of socket_faults.sh. ARGS after the script name: the ports of the peers reset,
// half, flood and control, the port of a listener that never accepts, and the flood's length.
Include("check.js");

var LO = "127.0.0.1";

// The peer resets after ten bytes; whichever call meets the reset first ends the connection.
function Resets(port) {
    // WaitInput meets it: it says so, and the connection is over for every later call.
    var s = Socket.Connect(LO, port);
    s.WaitInput(10);
    CheckEqual(s.ReadString(10), "0123456789");
    s.WriteString("r");
    CheckThrows(function () { s.WaitInput(10); }, "Socket closed", "a reset seen by WaitInput");
    CheckEqual(s.Established(), false, "established after a reset seen by WaitInput");
    CheckEqual(s.ReadByte(), null);
    CheckThrows(function () { s.WaitInput(1); }, "Socket closed", "a second wait");
    s.Close();

    // A read meets it.
    s = Socket.Connect(LO, port);
    CheckEqual(s.ReadString(10), "0123456789");
    s.WriteString("r");
    CheckEqual(s.ReadString(10), null, "a reset seen by a read");
    CheckEqual(s.Established(), false, "established after a reset seen by a read");
    CheckThrows(function () { s.WaitInput(1); }, "Socket closed");
    s.Close();
}

// The peer closes its sending half in the middle of a line and still reads.
function HalfClosed(port) {
    var s = Socket.Connect(LO, port);
    CheckEqual(s.ReadLine(), "no line end", "the cut line");
    CheckEqual(s.ReadLine(), null, "nothing after the end");
    CheckThrows(function () { s.WaitInput(1); }, "Socket closed", "the peer's half is closed");
    CheckEqual(s.Established(), true, "our half still works");
    Socket.WriteLine(s, "still here");
    s.Close();
}

// A listener that never accepts: the system completes the connection, and nothing comes.
function Mute(port) {
    var s = Socket.Connect(LO, port);
    var start = Date.now();
    CheckThrows(function () { s.WaitInput(1); }, "Connection timed out");
    Check(Date.now() - start >= 900, "the wait took its second: " + (Date.now() - start));
    CheckThrows(function () { s.WaitInput(0); }, "Connection timed out");
    CheckEqual(s.DataReady(), 0);
    s.Close();
}

// Megabytes as fast as the peer can send them: every byte arrives once, in order, and reading
// them takes no more memory than the pieces being read.
function Flood(port, length) {
    var s = Socket.Connect(LO, port);
    var before = ResidentKiB();
    var got = 0, most = 0;
    for (;;) {
        // A read never holds more than the system buffered, however much is asked for.
        var part = s.ReadInts(2147483647);
        if (part === null) break;
        most = Math.max(most, part.length);
        [0, part.length >> 1, part.length - 1].forEach(function (i) {
            var k = got + i;
            CheckEqual(part.Get(i), (k * 7 + (k >> 16)) & 255, "byte " + k);
        });
        got += part.length;
    }
    CheckEqual(got, length, "bytes of the flood");
    Check(most <= 1 << 20, "one read took " + most + " bytes");
    var grown = ResidentKiB() - before;
    Check(grown < 64 * 1024, "resident memory grew by " + grown + " KiB");
    CheckThrows(function () { s.WaitInput(1); }, "Socket closed");
    s.Close();
}

// A listener without a client waits for one within its time, instead of reporting a hang-up.
function ListenerWaits(port) {
    var control = Socket.Connect(LO, port);
    var server = Socket.Listen(0, LO);
    Socket.WriteLine(control, String(server.GetLocalPort()));
    CheckThrows(function () { server.WaitInput(0); }, "Connection timed out", "a look");
    var start = Date.now();
    CheckThrows(function () { server.WaitInput(1); }, "Connection timed out", "nobody came");
    Check(Date.now() - start >= 900, "the wait took its second: " + (Date.now() - start));
    Socket.WriteLine(control, "come");
    server.WaitInput(10);
    CheckEqual(server.Established(), true);
    CheckEqual(server.ReadLine(), "hello");
    Socket.WriteLine(server, "bye");
    // Once its client is gone, the listener's wait reports that, as a client's does.
    CheckThrows(function () { server.WaitInput(10); }, "Socket closed", "the client reset");
    CheckEqual(server.Established(), false, "the listener after its client reset");
    start = Date.now();
    CheckThrows(function () { server.WaitInput(5); }, "Socket closed", "a second wait");
    Check(Date.now() - start < 4000, "the second wait did not wait for a new client");
    server.Close();
    control.Close();
}

function Setup() {
    var before = OpenDescriptors();
    Resets(+ARGS[1]);
    HalfClosed(+ARGS[2]);
    Mute(+ARGS[5]);
    Flood(+ARGS[3], +ARGS[6]);
    ListenerWaits(+ARGS[4]);
    CheckEqual(OpenDescriptors(), before, "descriptors after every socket closed");
    Pass();
}
