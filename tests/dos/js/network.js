// The TCP/IP kit's start-up report, its own address and mask, and sockets that talk to each
// other over the host's loopback: both ends are real sockets of the kit.
// program: dos
// expect: ^>>> WATTCP init         : No error$
// expect: ^>>> WATTCP Address      : 192\.168\.1\.10$
// expect: ^>>> WATTCP Network Mask : 255\.255\.255\.0$
// expect: ^>>> WATTCP hostname     : .+$
// expect: ^>>> WATTCP domainname   : $
// expect: ^>>> WATTCP              : .+ / .+$
Include("check.js");

var LO = SOCKET.LOOPBACK;

function Pair() {
    var server = Socket.Listen(0, LO);
    var client = Socket.Connect(LO, server.GetLocalPort());
    Check(Socket.Accept(server, 2000), "the client was accepted");
    return [server, client];
}

function HostFunctions() {
    CheckEqual(GetLocalIpAddress(), [192, 168, 1, 10]);
    CheckEqual(GetNetworkMask(), [255, 255, 255, 0]);
    CheckEqual(typeof GetNetworkInterfaces, "undefined", "a function of the Linux program");
    CheckEqual(Resolve("localhost"), [127, 0, 0, 1]);
    CheckEqual(ResolveIp([127, 0, 0, 1]), "localhost");
    Check(GetHostname().length > 0, "host name");
    CheckEqual(GetDomainname(), null, "no domain is configured");
    CheckThrows(function () { Resolve("0.0.0.0"); }, "Can't resolve '0.0.0.0'");
}

function TcpBothWays() {
    var p = Pair(), server = p[0], client = p[1];
    CheckEqual(server.Established(), true);
    CheckEqual(client.Established(), true);
    CheckEqual(client.GetRemotePort(), server.GetLocalPort());
    CheckEqual(server.GetRemoteHost(), [127, 0, 0, 1]);
    CheckEqual(server.GetRemotePort(), client.GetLocalPort());

    // Modes are the kit's: the new bits are kept, nothing is thrown.
    CheckEqual(client.Mode(SOCKET.MODE_ASCII | SOCKET.MODE_NO_NAGLE), undefined);
    client.NoFlush();
    client.FlushNext();

    Socket.WriteLine(client, "hello kit");
    client.Flush(true);
    client.WaitFlush();
    server.WaitInput(2);
    CheckEqual(server.ReadLine(), "hello kit");

    // A read of n bytes waits until all n are there.
    server.WriteBytes([1, 2, 255]);
    client.WriteInts(new ByteArray([7]));
    CheckEqual(client.ReadBytes(3), [1, 2, -1]);
    CheckEqual(server.ReadByte(), 7);

    // ... or until the connection ends, with what came before the end.
    server.WriteString("tail");
    server.Close(true);
    CheckEqual(client.ReadString(100), "tail");
    CheckThrows(function () { client.WaitInput(1); }, "Socket closed");
    CheckEqual(client.Established(), false);
    client.Close();
    CheckThrows(function () { client.DataReady(); }, "Socket was closed!");
}

function Refused() {
    var s = Socket.Listen(0, LO), port = s.GetLocalPort();
    s.Close();
    CheckThrows(function () { Socket.Connect(LO, port); }, "Socket closed");
}

function Udp() {
    var a = Socket.Udp(LO, 9), ap = a.GetLocalPort();
    var b = Socket.Udp(LO, ap), bp = b.GetLocalPort();
    a.Close();
    a = Socket.Udp(LO, bp, ap);
    b.WriteString("ping\n");
    a.WaitInput(2);
    CheckEqual(a.ReadLine(), "ping");
    CheckThrows(function () { a.WaitInput(1); }, "Connection timed out");
    a.Close();
    b.Close();
}

function Setup() {
    HostFunctions();
    TcpBothWays();
    Refused();
    Udp();
    Pass();
}
