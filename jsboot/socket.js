// Boot script: names and helpers for network connections. `WattSocket` does the work; `Socket`
// opens TCP clients, TCP servers and UDP sockets with it. Without the network (option -t) the
// names exist all the same, and opening a socket throws.

var SOCKET = {
    // The socket types of WattSocket.
    TCP: 0,
    SERVER: 1,
    UDP: 2,
    // Addresses as WattSocket takes them.
    ANY: [0, 0, 0, 0],
    LOOPBACK: [127, 0, 0, 1],
    // Mode bits for Mode(), which the DOS program's network kit knows and Linux does not.
    MODE_BINARY: 0,
    MODE_ASCII: 1,
    MODE_UDP_CHECKSUM: 0,
    MODE_UDP_NO_CHECKSUM: 2,
    MODE_NAGLE: 0,
    MODE_NO_NAGLE: 4
};

var Socket = (function () {
    // Between two looks for a client, Accept() serves the sockets this long (ms). A look of the
    // Linux program waits up to 100 ms for a client itself; one of the DOS program's kit answers
    // at once.
    var ACCEPT_PAUSE = 10;

    function open(type, host, port, localPort) {
        if (!Socket.Available()) throw new Error("TCP/IP is disabled");
        return new WattSocket(type, host, port, localPort);
    }

    return {
        // True when this run has the network.
        Available: function () {
            return typeof WattSocket === "function";
        },
        // A TCP connection to host:port (host is a name or [a, b, c, d]).
        Connect: function (host, port, localPort) {
            return open(SOCKET.TCP, host, port, localPort);
        },
        // A TCP server on port (0: any free port, see GetLocalPort()), on every interface
        // unless host is given. It serves one client at a time: see Accept().
        Listen: function (port, host) {
            return open(SOCKET.SERVER, host === undefined ? SOCKET.ANY : host, 0, port || 0);
        },
        // A UDP socket that sends to and receives from host:port only, bound to localPort
        // when one is given.
        Udp: function (host, port, localPort) {
            return open(SOCKET.UDP, host, port, localPort);
        },
        // Waits up to ms milliseconds (default 0: look once) for a client of a server;
        // true once one is connected.
        Accept: function (server, ms) {
            var end = MsecTime() + (Number(ms) || 0);
            for (;;) {
                if (server.Established()) return true;
                if (MsecTime() >= end) return false;
                Sleep(ACCEPT_PAUSE);
            }
        },
        // Sends the text and a line end.
        WriteLine: function (socket, text) {
            socket.WriteString(text + "\r\n");
        },
        // What has arrived so far, as text ("" when nothing has); never waits.
        ReadAvailable: function (socket) {
            var n = socket.DataReady();
            return n > 0 ? socket.ReadString(n) || "" : "";
        }
    };
})();
