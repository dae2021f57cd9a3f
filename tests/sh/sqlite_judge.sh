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
# Texts with zeros and a character beyond U+FFFF, in a file that keeps UTF-8 and one that keeps
# UTF-16, which the library converts on the way.
for encoding in UTF-8 UTF-16le; do
    sqlite3 -batch "texts-$encoding.db" <<SQL
PRAGMA encoding = '$encoding';
CREATE TABLE texts(k TEXT, x TEXT);
INSERT INTO texts VALUES('astral', char(0x1F600) || '!');
INSERT INTO texts VALUES('zeros', 'a' || char(0) || 'b' || char(0, 0));
SQL
done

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
text|text|'été ''quoted'''
zz lone|text|78EFBFBDEFBFBD79
zz pair|text|F09F988021
zz zeros|text|6100620000"
got=$(sqlite3 -batch ours.db "PRAGMA integrity_check; SELECT k, typeof(x),
    CASE WHEN k LIKE 'zz %' THEN hex(x) ELSE quote(x) END FROM v ORDER BY k")
if [ "$got" != "ok
$expected" ]; then
    echo "FAIL: sqlite3 read back:"
    echo "$got"
    exit 1
fi
