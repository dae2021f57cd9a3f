// Without a packet driver the kit's failure goes to the log, the host functions are there all
// the same, and sockets fail on their own terms.
// program: dos
// fixture: no-packet-driver/PC.CFG
// expect: ^>>> WATTCP init: No PKTDRVR found$
Include("check.js");

function Setup() {
    var mask = GetNetworkMask();
    CheckEqual(mask.length, 4);
    CheckEqual(typeof mask[0], "number");
    CheckEqual(GetLocalIpAddress().length, 4);
    CheckThrows(function () { Socket.Connect(SOCKET.LOOPBACK, 80); },
                "cannot open tcp socket '127.0.0.1' (0->80): No PKTDRVR found");
    Pass();
}
