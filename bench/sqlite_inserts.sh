#!/usr/bin/env bash
# 100,000 prepared inserts in one transaction: SQLite.Exec against the same calls made directly
# from C++. Prints both times and their ratio. Usage: bench/sqlite_inserts.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$build/dist/JSBOOT.ZIP" .

direct=$("$build/bench/sqlite_direct" direct.db)
script=$("$build/dist/kaxo" -r -n "$root/bench/sqlite_inserts.js" script.db |
    sed -n 's/^MILLISECONDS //p')
[ "$(sqlite3 script.db 'SELECT count(*) FROM t')" = 100000 ] || { echo "rows missing"; exit 1; }
echo "direct C++: $direct ms, SQLite.Exec: $script ms, ratio $(awk "BEGIN { printf \"%.2f\", $script / $direct }")"
