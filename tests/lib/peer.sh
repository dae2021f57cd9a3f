# Shell tests of Kaxo against a python peer on loopback. The peer prints the ports that it uses
# on one line and judges what it saw by its exit status; the script gets those ports as its
# parameters and must reach its end mark. Each test is called with the kaxo binary and the dist
# folder.
set -euo pipefail
kaxo=$1 dist=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
peer=
trap '[ -n "$peer" ] && kill "$peer" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
cp "$dist/JSBOOT.ZIP" "$here/../lib/check.js" .

# run_with_peer PEER SCRIPT: runs the python peer, then the script with the peer's ports.
run_with_peer() {
    python3 "$1" >ports 2>peer.err &
    peer=$!
    for _ in $(seq 100); do [ -s ports ] && break; sleep 0.1; done
    local ports status=0 peer_status=0
    read -r -a ports <ports
    timeout -k 5 60 "$kaxo" -r "$2" "${ports[@]}" >out 2>err || status=$?
    wait "$peer" || peer_status=$?
    peer=
    if [ $status -ne 0 ] || ! grep -q -x "TEST END" out || [ "$(tail -n 1 out)" != "Kaxo OK" ] ||
        [ $peer_status -ne 0 ]; then
        echo "FAIL: kaxo status $status, peer status $peer_status"
        cat out err peer.err
        exit 1
    fi
}
