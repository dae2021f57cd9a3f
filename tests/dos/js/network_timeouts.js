// The kit's wait for a connection with a time-out of one second, for a server that never
// answers; the connection that timed out leaves no descriptor of the host open.
// program: dos
// fixture: quick-network/PC.CFG
Include("check.js");

var LO = SOCKET.LOOPBACK;

function Setup() {
    // A server that takes no client: once its queue is full, the host drops further requests.
    var server = Socket.Listen(0, LO), port = server.GetLocalPort(), queued = [];
    var timedOut = false, descriptors = OpenDescriptors();
    for (var i = 0; i < 8 && !timedOut; i++) {
        try {
            queued.push(Socket.Connect(LO, port));
        } catch (e) {
            CheckEqual(e.message, "Connection timed out");
            timedOut = true;
        }
    }
    Check(timedOut, "an unanswered connection timed out");
    CheckEqual(OpenDescriptors(), descriptors + queued.length,
               "the connection that timed out left nothing open");
    queued.forEach(function (s) { s.Close(); });
    server.Close();

    Pass();
}
