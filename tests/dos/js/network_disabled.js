// With option -t the kit is not started and none of the six host functions exists.
// program: dos
// flags: -t
// expect: ^>>> TCP/IP stack disabled$
Include("check.js");

function Setup() {
    ["WattSocket", "GetLocalIpAddress", "GetNetworkMask", "GetHostname", "GetDomainname",
     "Resolve", "ResolveIp"].forEach(function (name) {
        CheckEqual(typeof global[name], "undefined", name);
    });
    Pass();
}
