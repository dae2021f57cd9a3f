#!/usr/bin/env bash
# 100,000 prepared inserts in one transaction: SQLite.Exec against the same calls made directly
# from C++, on the optimised build (scripts/build). Prints both times and their ratio.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist=$root/build/dist
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$dist/JSBOOT.ZIP" .

direct=$("$root/build/release/bench/sqlite_direct" direct.db)
script=$("$dist/kaxo" -r -n "$root/bench/sqlite_inserts.js" script.db |
    sed -n 's/^MILLISECONDS //p')
[ "$(sqlite3 script.db 'SELECT count(*) FROM t')" = 100000 ] || { echo "rows missing"; exit 1; }
echo "direct C++: $direct ms, SQLite.Exec: $script ms"
echo "RATIO sqlite $(awk "BEGIN { printf \"%.3f\", $script / $direct }")"
