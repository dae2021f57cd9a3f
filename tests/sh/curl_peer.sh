#!/usr/bin/env bash
# Curl against a real HTTP and HTTPS server on loopback: methods, headers, cookies, passwords,
# redirects, a proxy, failures, and certificates that the test makes itself.
set -euo pipefail
kaxo=$1 dist=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
cp "$dist/JSBOOT.ZIP" "$dist/cacert.pem" "$here/../lib/check.js" .
# Only the script's own settings may choose a proxy.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -days 1)
openssl req -x509 "${ec[@]}" -nodes -keyout server.key -out server.pem -subj /CN=127.0.0.1 \
    -addext subjectAltName=IP:127.0.0.1 2>/dev/null
openssl req -x509 "${ec[@]}" -passout pass:kaxo -keyout client.key -out client.pem \
    -subj /CN=kaxo-client 2>/dev/null

python3 "$here/http_peer.py" server.pem server.key client.pem >ports 2>server.err &
server=$!
for _ in $(seq 100); do [ -s ports ] && break; sleep 0.1; done
read -r http https mutual listener <ports
closed=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

status=0
timeout -k 5 90 "$kaxo" -r "$here/curl_peer.js" "$http" "$https" "$mutual" "$closed" "$listener" >out 2>err ||
    status=$?
if [ $status -ne 0 ] || ! grep -q -x "TEST END" out || [ "$(tail -n 1 out)" != "Kaxo OK" ]; then
    echo "FAIL: kaxo status $status"
    cat out err server.err
    exit 1
fi
