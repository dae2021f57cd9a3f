#!/usr/bin/env bash
# The examples for sockets, HTTP and the database run as a user runs them, without the internet.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
examples=$(cd "$(dirname "$0")/../../examples" && pwd)

run() {
    timeout -k 5 60 "$kaxo" -r "$@" >out 2>err || { echo "FAIL: $* ended with $?"; cat out err; exit 1; }
    [ "$(tail -n 1 out)" = "Kaxo OK" ] || { echo "FAIL: $*"; cat out err; exit 1; }
}
expect() {
    grep -q -E -- "$1" out || { echo "FAIL: no line matches $1"; cat out; exit 1; }
}

run "$examples/socket_echo.js"
[ "$(grep -c '^echo: frame [0-9]* at [0-9]* ms$' out)" = 10 ] || { echo "FAIL: echoes"; cat out; exit 1; }

run "$examples/http_fetch.js"
expect "^GET file://$examples/http_fetch.js -> 0$"
expect "^$(stat -c %s "$examples/http_fetch.js") bytes; the first lines:$"

run "$examples/database.js"
expect "^6 scores in scores.db$"
run "$examples/database.js"
expect "^12 scores in scores.db$"
expect "^1\. [a-z]+ [0-9]+$"
[ "$(sqlite3 scores.db 'SELECT count(*) FROM scores')" = 12 ] || { echo "FAIL: sqlite3 count"; exit 1; }
