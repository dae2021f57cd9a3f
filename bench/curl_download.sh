#!/usr/bin/env bash
# Fetching 64 MiB from a loopback server: Curl.DoRequest against the curl command. Prints both
# times and their ratio, on the optimised build (scripts/build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$root/build/dist
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
cp "$dist/JSBOOT.ZIP" .
unset http_proxy HTTP_PROXY all_proxy ALL_PROXY
size=$((64 << 20))
head -c $size /dev/urandom >payload
python3 -m http.server 0 --bind 127.0.0.1 >server.out 2>&1 &
server=$!
for _ in $(seq 100); do grep -q 'port' server.out && break; sleep 0.1; done
port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' server.out | head -n 1)
url="http://127.0.0.1:$port/payload"
curl -s -o /dev/null "$url" # warm the page cache and the server

start=$(date +%s%N)
curl -s -o fetched "$url"
command=$((($(date +%s%N) - start) / 1000000))
[ "$(stat -c %s fetched)" = $size ] || { echo "curl fetched a short file"; exit 1; }

output=$("$dist/kaxo" -r -n "$root/bench/curl_download.js" "$url")
script=$(echo "$output" | sed -n 's/^MILLISECONDS //p')
[ "$(echo "$output" | sed -n 's/^BYTES //p')" = $size ] || { echo "DoRequest fell short"; exit 1; }
echo "curl command: $command ms, Curl.DoRequest: $script ms"
echo "RATIO curl $(awk "BEGIN { printf \"%.3f\", $script / $command }")"
