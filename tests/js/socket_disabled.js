// With option -t the network API is absent, and the boot script's names still load.
// program: linux
// flags: -t
// expect: ^>>> TCP/IP stack disabled$
Include("check.js");

function Setup() {
    ["WattSocket", "GetNetworkInterfaces", "GetHostname", "GetDomainname", "Resolve", "ResolveIp"]
        .forEach(function (name) { CheckEqual(typeof global[name], "undefined", name); });
    CheckEqual(Socket.Available(), false);
    CheckEqual(SOCKET.UDP, 2);
    CheckThrows(function () { Socket.Connect(SOCKET.LOOPBACK, 80); }, "TCP/IP is disabled");
    CheckThrows(function () { Socket.Listen(0); }, "TCP/IP is disabled");
    // The other modules are there as always.
    CheckEqual(typeof Curl, "function");
    CheckEqual(typeof SQLite, "function");
    Pass();
}
