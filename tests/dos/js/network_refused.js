// Refused connections over the TCP/IP kit leave nothing open: after 500 of them the program has
// the host descriptors that it had before, and still connects to a peer that is there.
// program: dos
Include("check.js");

var LO = SOCKET.LOOPBACK;

function Setup() {
    var closed = Socket.Listen(0, LO), port = closed.GetLocalPort();
    closed.Close();
    var descriptors = OpenDescriptors();
    for (var i = 0; i < 500; i++)
        CheckThrows(function () { Socket.Connect(LO, port); }, "Socket closed");
    CheckEqual(OpenDescriptors(), descriptors, "descriptors after 500 refused connections");

    var server = Socket.Listen(0, LO);
    var client = Socket.Connect(LO, server.GetLocalPort());
    Check(Socket.Accept(server, 2000), "the client was accepted");
    client.Close();
    server.Close();
    CheckEqual(OpenDescriptors(), descriptors, "descriptors after a closed connection");
    Pass();
}
