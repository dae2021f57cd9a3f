# A socket of the TCP/IP kit talks to a peer outside the program: the shell connects to the
# script's server on 127.0.0.1, sends a line and reads the answer; and a server's Accept waits
# for a client that comes late.
. "$(dirname "$0")/../../lib/common.sh"
. "$(dirname "$0")/../../lib/display.sh"
start_display

cat >server.js <<'JS'
var server, frames = 0;
function Setup() {
    server = Socket.Listen(0, SOCKET.LOOPBACK);
    Println("PORT " + server.GetLocalPort());
}
function Loop() {
    if (++frames > 600) { Println("NO PEER"); Stop(); return; }
    if (!server.Established()) return;
    server.WaitInput(5);
    var line = server.ReadLine();
    Println("GOT " + line);
    Socket.WriteLine(server, "echo " + line + " from " + GetRemoteText(server));
    server.Close(true);
    Stop();
}
function GetRemoteText(s) { return s.GetRemoteHost().join("."); }
JS
# serve SCRIPT: starts the program on the script in the background (process `pid`) and waits
# until it logs the port of its server (`port`, empty when it did not).
serve() {
    rm -f JSLOG.TXT
    timeout -k 5 60 "$kaxo" -r "$1" >stdout 2>stderr &
    pid=$!
    port=
    for _ in $(seq 200); do
        port=$(sed -n 's/^PORT //p' JSLOG.TXT 2>/dev/null)
        [ -n "$port" ] && break
        sleep 0.05
    done
}
serve server.js
label="peer"
if [ -z "$port" ]; then
    fail "$label: the server did not start"
else
    exec 3<>"/dev/tcp/127.0.0.1/$port"
    printf 'hello from the shell\r\n' >&3
    IFS= read -r -t 10 answer <&3
    exec 3<&-
fi
wait $pid
status=$?
expect_status 0
expect_last "Kaxo OK"
grep -q -x "GOT hello from the shell" JSLOG.TXT || fail "$label: the line did not arrive"
[ "${answer:-}" = $'echo hello from the shell from 127.0.0.1\r' ] || fail "$label: answer '${answer:-}'"

# Accept waits for real: a client that comes a second late is accepted within the six seconds.
cat >late.js <<'JS'
function Setup() {
    var server = Socket.Listen(0, SOCKET.LOOPBACK);
    Println("PORT " + server.GetLocalPort());
    var start = MsecTime();
    var accepted = Socket.Accept(server, 6000);
    Println("ACCEPTED " + accepted + " AFTER " + (MsecTime() - start));
    server.Close();
    Stop();
}
function Loop() {}
JS
serve late.js
label="late client"
if [ -z "$port" ]; then
    fail "$label: the server did not start"
else
    sleep 1
    exec 3<>"/dev/tcp/127.0.0.1/$port"
fi
wait $pid
status=$?
exec 3<&- 2>/dev/null
expect_status 0
expect_last "Kaxo OK"
after=$(sed -n 's/^ACCEPTED true AFTER //p' JSLOG.TXT)
if [ -z "$after" ]; then
    fail "$label: not accepted: $(grep ACCEPTED JSLOG.TXT)"
elif [ "$after" -lt 900 ]; then
    fail "$label: accepted after $after ms, before the client came"
fi
finish
