// Kaxo's half of socket_peer.sh. ARGS after the script name: the peer's TCP and UDP ports, the
// port that this script listens on, and the local port of its UDP socket.
Include("check.js");

var LO = SOCKET.LOOPBACK;

function Setup() {
    var tcp = +ARGS[1], udp = +ARGS[2], listen = +ARGS[3], udpLocal = +ARGS[4];

    var c = Socket.Connect("127.0.0.1", tcp);
    ["one", "two words", "bye"].forEach(function (line) {
        Socket.WriteLine(c, line);
        CheckEqual(c.ReadLine(), "echo:" + line);
    });
    CheckThrows(function () { c.WaitInput(10); }, "Socket closed", "the peer hung up");
    c.Close();

    var u = Socket.Udp(LO, udp, udpLocal);
    u.WriteString("ping");
    u.WaitInput(10);
    CheckEqual(u.ReadLine(), "udp:ping:" + udpLocal, "the peer saw the local port");
    u.Close();

    var s = Socket.Listen(listen, LO);
    Check(Socket.Accept(s, 20000), "the peer connected");
    s.WaitInput(10);
    CheckEqual(s.ReadLine(), "hello kaxo");
    Socket.WriteLine(s, "hello python");
    CheckThrows(function () { s.WaitInput(10); }, "Socket closed");
    s.Close();
    Pass();
}
