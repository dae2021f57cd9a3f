// WattSocket and Socket on loopback inside one program: TCP both ways, UDP, the host functions,
// program: linux
// bad input, and the faults of a peer that goes away.
Include("check.js");

var LO = SOCKET.LOOPBACK;

// A pair of connected TCP sockets: [server side, client side].
function Pair() {
    var server = Socket.Listen(0, LO);
    var client = Socket.Connect(LO, server.GetLocalPort());
    Check(Socket.Accept(server, 2000), "the client was accepted");
    return [server, client];
}

// Free ports, found by letting the system choose and giving them back.
function FreePorts(n) {
    var servers = [], ports = [];
    for (var i = 0; i < n; i++) servers.push(Socket.Listen(0, LO));
    for (i = 0; i < n; i++) {
        ports.push(servers[i].GetLocalPort());
        servers[i].Close();
    }
    return ports;
}

function HostFunctions() {
    CheckEqual(Resolve("localhost"), [127, 0, 0, 1]);
    CheckEqual(ResolveIp([127, 0, 0, 1]), "localhost");
    CheckEqual(typeof GetHostname(), "string");
    Check(GetHostname().length > 0, "host name");
    var d = GetDomainname();
    Check(d === null || typeof d === "string", "domain name");
    CheckEqual(GetNetworkInterfaces().lo.inet, [127, 0, 0, 1]);
    CheckEqual(GetNetworkInterfaces().lo.netmask, [255, 0, 0, 0]);

    // The resolver's own reason: a label longer than 63 characters fails before any query.
    var long = new Array(71).join("a") + ".x";
    CheckThrows(function () { Resolve(long); }, "Can't resolve '" + long + "': Name or service not known");
    CheckThrows(function () { Resolve("0.0.0.0"); }, "Can't resolve '0.0.0.0': Name or service not known");
    CheckThrows(function () { Socket.Connect(long, 80); }, "Can't resolve '" + long + "': Name or service not known");
    CheckThrows(function () { ResolveIp([1, 2, 3]); }, "IP address must have 4 values");
    CheckThrows(function () { ResolveIp("127.0.0.1"); }, "Array expected");
}

function BadInput() {
    CheckThrows(function () { new WattSocket(3, LO, 1); }, "Illegal socket type: 3");
    CheckThrows(function () { new WattSocket(0, [127, 0, 1], 1); }, "IP address must have 4 values");

    // A refused connection names the address, the ports and the reason.
    var port = FreePorts(1)[0];
    CheckThrows(function () { Socket.Connect(LO, port); },
                "cannot open tcp socket '127.0.0.1' (0->" + port + "): Connection refused");
    var busy = Socket.Listen(0, LO);
    CheckThrows(function () { Socket.Listen(busy.GetLocalPort(), LO); }, "Address already in use");
    busy.Close();

    // A time given as text is a number of milliseconds: a wait with no client lasts that long
    // and no longer, and text that is no number looks once.
    var lonely = Socket.Listen(0, LO);
    var start = MsecTime();
    Check(!Socket.Accept(lonely, "150"), "no client came");
    var waited = MsecTime() - start;
    Check(waited >= 150 && waited < 2000, "the wait of \"150\" took " + waited + " ms");
    start = MsecTime();
    Check(!Socket.Accept(lonely, "soon"), "no client came at once");
    Check(MsecTime() - start < 500, "a wait of no number of milliseconds looks once");
    lonely.Close();

    // Each address value is cut to 8 bits and values after the fourth are ignored.
    var u = new WattSocket(SOCKET.UDP, [383, 0, 0, 1, 99], 9);
    CheckEqual(u.GetRemoteHost(), [127, 0, 0, 1]);
    CheckEqual(u.GetRemotePort(), 9);
    CheckEqual(u.udp, true);
    CheckEqual(u.server, false);
    CheckThrows(function () { u.Mode(SOCKET.MODE_ASCII); }, "Modes not supported on Linux");
    CheckThrows(function () { u.ReadBytes(0); }, "Socket read length must be >= 0");
    CheckThrows(function () { u.WriteString(""); }, "Error writing: ");
    CheckThrows(function () { u.WriteBytes(5); }, "Array expected");
    CheckThrows(function () { u.WriteInts([1]); }, "ByteArray expected");
    u.Close();
    u.Close();
    CheckThrows(function () { u.DataReady(); }, "Socket was closed!");
    CheckThrows(function () { u.WriteString("x"); }, "Socket was closed!");
    // A closed socket says so before any argument is looked at.
    CheckThrows(function () { u.WriteBytes(5); }, "Socket was closed!");
    CheckThrows(function () { u.WriteInts([1]); }, "Socket was closed!");
    CheckThrows(function () { u.ReadBytes(0); }, "Socket was closed!");
    var converted = false;
    CheckThrows(function () {
        u.WriteByte({ valueOf: function () { converted = true; return 1; } });
    }, "Socket was closed!");
    CheckEqual(converted, false, "no argument of a closed socket is converted");
    // An argument whose conversion closes the socket does not reach it.
    var v = new WattSocket(SOCKET.UDP, SOCKET.LOOPBACK, 9);
    CheckThrows(function () {
        v.WriteBytes([{ valueOf: function () { v.Close(); return 1; } }]);
    }, "Socket was closed!");
}

function TcpBothWays() {
    var p = Pair(), server = p[0], client = p[1];
    CheckEqual(server.server, true);
    CheckEqual(client.Established(), true);
    CheckEqual(server.GetRemoteHost(), [127, 0, 0, 1]);
    CheckEqual(client.GetLocalPort(), 0, "a client without a local port");
    CheckEqual(client.GetRemotePort(), server.GetLocalPort());

    client.WriteString("ab\r\ncd\n\nlast");
    CheckEqual(server.ReadLine(), "ab");
    CheckEqual(server.ReadLine(), "cd");
    CheckEqual(server.ReadLine(), null, "an empty line");
    server.WaitInput(1);
    CheckEqual(server.DataReady(), 4);
    CheckEqual(server.ReadString(10), "last");

    server.WriteBytes([1, 127, 128, 255, -1, 256]);
    client.WaitInput(1);
    CheckEqual(client.ReadBytes(6), [1, 127, -128, -1, -1, 0], "signed bytes");
    server.WriteInts(new ByteArray([0, 10, 200]));
    server.WriteByte(0x141);
    client.WaitInput(1);
    Sleep(20);
    CheckEqual(client.ReadInts(3).ToArray(), [0, 10, 200]);
    CheckEqual(client.ReadByte(), 0x41);
    client.WriteBytes([120, 0, 121]);
    server.WaitInput(1);
    CheckEqual(server.ReadString(3), "x", "up to the zero byte");

    CheckEqual(Socket.ReadAvailable(server), "", "nothing waiting");
    Socket.WriteLine(client, "abc");
    server.WaitInput(1);
    CheckEqual(Socket.ReadAvailable(server), "abc\r\n");

    // A long line comes in pieces that fit the line buffer.
    var line = new Array(5001).join("z");
    client.WriteString(line + "\n");
    CheckEqual(server.ReadLine().length, 4097);
    CheckEqual(server.ReadLine().length, 5000 - 4097);

    // Nothing to read within the time-out, then the peer goes away.
    CheckThrows(function () { server.WaitInput(0); }, "Connection timed out");
    client.Close();
    CheckThrows(function () { server.WaitInput(1); }, "Socket closed");
    CheckEqual(server.ReadByte(), null, "the end of the stream");
    server.Close();
}

function LocalPortIsBound() {
    var ports = FreePorts(3);
    var server = Socket.Listen(ports[0], LO);
    var client = Socket.Connect(LO, ports[0], ports[1]);
    Check(Socket.Accept(server, 2000), "accepted");
    CheckEqual(client.GetLocalPort(), ports[1]);
    CheckEqual(server.GetRemotePort(), ports[1], "the client speaks from its local port");
    client.Close();
    server.Close();

    // UDP both ways between two sockets that name each other's ports.
    var a = Socket.Udp(LO, ports[2], ports[1]);
    var b = Socket.Udp(LO, ports[1], ports[2]);
    CheckEqual(a.GetLocalPort(), ports[1]);
    b.WriteString("ping\n");
    a.WaitInput(1);
    CheckEqual(a.ReadLine(), "ping");
    a.WriteBytes([7, 8, 9]);
    b.WaitInput(1);
    CheckEqual(b.DataReady(), 3);
    CheckEqual(b.ReadBytes(100), [7, 8, 9]);
    CheckThrows(function () { b.WaitInput(0); }, "Connection timed out");
    a.Close();
    b.Close();
}

function DataReadyStopsAt65535() {
    var p = Pair(), server = p[0], client = p[1];
    var chunk = new ByteArray();
    for (var i = 0; i < 70000; i++) chunk.Push(i);
    client.WriteInts(chunk);
    var ready = 0;
    for (var tries = 0; tries < 100 && ready < 65535; tries++) {
        Sleep(10);
        ready = server.DataReady();
    }
    CheckEqual(ready, 65535);
    var got = 0;
    while (got < 70000) {
        var part = server.ReadInts(70000 - got);
        Check(part !== null, "the rest arrives");
        got += part.length;
    }
    CheckEqual(server.DataReady(), 0);
    server.Close();
    client.Close();
}

function PeerGoesAway() {
    // Writing to a peer that closed is an error, not the end of the program.
    var p = Pair(), server = p[0], client = p[1];
    server.Close();
    var error = null;
    for (var i = 0; i < 50 && error === null; i++) {
        try {
            client.WriteString("data that nobody reads\n");
        } catch (e) {
            error = e.message;
        }
        Sleep(10);
    }
    Check(error !== null, "a write failed");
    Check(/^Error writing: (Broken pipe|Connection reset by peer)$/.test(error), error);
    client.WriteBytes([1, 2, 3]);
    client.Close();

    // A peer that closes with unread data resets the connection: the failed read gives
    // nothing, and the socket is no longer established.
    p = Pair();
    server = p[0];
    client = p[1];
    client.WriteString("unread");
    server.WaitInput(1);
    server.Close();
    Sleep(50);
    CheckEqual(client.ReadByte(), null);
    CheckEqual(client.Established(), false);
    CheckEqual(client.ReadLine(), null);
    client.Close();
}

function Setup() {
    var before = OpenDescriptors();
    HostFunctions();
    BadInput();
    TcpBothWays();
    LocalPortIsBound();
    DataReadyStopsAt65535();
    PeerGoesAway();
    Gc();
    CheckEqual(OpenDescriptors(), before, "no descriptor is left open");

    // Sockets left to the collector are closed by it.
    for (var i = 0; i < 5; i++) Pair();
    Gc();
    new WattSocket(SOCKET.UDP, LO, 9);
    CheckEqual(OpenDescriptors(), before + 1, "the collector closed the forgotten sockets");
    Pass();
}
