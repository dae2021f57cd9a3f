#!/usr/bin/env bash
# Fetching 64 MiB from a loopback server: Curl.DoRequest against the curl command. Prints both
# times and their ratio, on the optimised build (scripts/build). Like is compared with like: the
# script's own time around DoRequest, against the transfer time that curl itself reports
# (-w time_total), without either program's start-up; each the best of three rounds taken in
# turns, so that a busy machine slows both alike.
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

command= script=
for _ in 1 2 3; do
    took=$(curl -s -o fetched -w '%{time_total}' "$url" | awk '{ printf "%d", $1 * 1000 }')
    [ "$(stat -c %s fetched)" = $size ] || { echo "curl fetched a short file"; exit 1; }
    [ -z "$command" ] || [ "$took" -lt "$command" ] && command=$took
    output=$("$dist/kaxo" -r -n "$root/bench/curl_download.js" "$url")
    took=$(echo "$output" | sed -n 's/^MILLISECONDS //p')
    [ "$(echo "$output" | sed -n 's/^BYTES //p')" = $size ] || { echo "DoRequest fell short"; exit 1; }
    [ -z "$script" ] || [ "$took" -lt "$script" ] && script=$took
done
echo "curl command: $command ms, Curl.DoRequest: $script ms"
echo "RATIO curl $(awk "BEGIN { printf \"%.3f\", $script / $command }")"
