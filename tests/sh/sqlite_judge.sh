#!/usr/bin/env bash
# SQLite files that another program wrote and reads: the sqlite3 command is the judge.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
cp "$tests/lib/check.js" .

sqlite3 -batch theirs.db <<'SQL'
CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, data BLOB, score REAL);
INSERT INTO t VALUES(1, 'grüße', x'CAFE0001', 2.5);
INSERT INTO t VALUES(2, 'none', NULL, 0);
SQL

status=0
timeout -k 5 60 "$kaxo" -r "$tests/sh/sqlite_judge.js" >out 2>err || status=$?
if [ $status -ne 0 ] || ! grep -q -x "TEST END" out || [ "$(tail -n 1 out)" != "Kaxo OK" ]; then
    echo "FAIL: kaxo status $status"
    cat out err
    exit 1
fi

expected="blob|blob|X'00FF10'
empty|blob|X''
int|integer|7
null|null|NULL
real|real|7.0
text|text|'été ''quoted'''"
got=$(sqlite3 -batch ours.db "PRAGMA integrity_check; SELECT k, typeof(x), quote(x) FROM v ORDER BY k")
if [ "$got" != "ok
$expected" ]; then
    echo "FAIL: sqlite3 read back:"
    echo "$got"
    exit 1
fi
