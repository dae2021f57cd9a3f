// A TCP echo on this machine: the script is both the server and the client. Each frame the
// client sends a line, the server sends it back, and the client prints what returned.
// Run: ./run -r examples/socket_echo.js
var server, client, served;
var sent = 0, received = 0;
var ROUNDS = 10;

function Setup() {
    if (!Socket.Available()) {
        Println("The network is switched off (-t).");
        Stop();
        return;
    }
    server = Socket.Listen(0, SOCKET.LOOPBACK);
    Println("Echo server on port " + server.GetLocalPort());
    client = Socket.Connect(SOCKET.LOOPBACK, server.GetLocalPort());
    SetFramerate(10);
}

function Loop() {
    if (!server) return;
    // The server takes its client once, then echoes whatever has arrived.
    if (!served) served = Socket.Accept(server, 0);
    if (served && server.DataReady() > 0) server.WriteString(Socket.ReadAvailable(server));

    if (sent < ROUNDS) Socket.WriteLine(client, "frame " + ++sent + " at " + MsecTime() + " ms");
    // Reading only what is there keeps the frame loop going.
    while (client.DataReady() > 0) {
        Println("echo: " + client.ReadLine());
        received++;
    }
    if (received == ROUNDS) Stop();
}

function OnExit() {
    if (client) client.Close();
    if (server) server.Close();
}
