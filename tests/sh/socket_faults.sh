#!/usr/bin/env bash
# Kaxo's sockets against peers on loopback that reset, close half-way, send nothing or flood.
set -euo pipefail
kaxo=$1 dist=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
peer=
trap '[ -n "$peer" ] && kill "$peer" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
cp "$dist/JSBOOT.ZIP" "$here/../lib/check.js" .

python3 "$here/socket_faults.py" >ports 2>peer.err &
peer=$!
for _ in $(seq 100); do [ -s ports ] && break; sleep 0.1; done
read -r reset half flood control mute length <ports

# Memory that the sanitizer holds back after a free would count as resident.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:quarantine_size_mb=8"
status=0
timeout -k 5 60 "$kaxo" -r "$here/socket_faults.js" "$reset" "$half" "$flood" "$control" \
    "$mute" "$length" >out 2>err || status=$?
peer_status=0
wait "$peer" || peer_status=$?
peer=
if [ $status -ne 0 ] || ! grep -q -x "TEST END" out || [ "$(tail -n 1 out)" != "Kaxo OK" ] ||
    [ $peer_status -ne 0 ]; then
    echo "FAIL: kaxo status $status, peer status $peer_status"
    cat out err peer.err
    exit 1
fi
