#!/usr/bin/env bash
# One SQLite file written by Kaxo and by the sqlite3 command at the same time. Each side waits
# for the other's transaction, or is told that the file is locked; no row of either is lost.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
cp "$tests/lib/check.js" .
tool=
trap '[ -n "$tool" ] && kill "$tool" 2>/dev/null; rm -rf "$work"' EXIT

sqlite3 -batch shared.db "CREATE TABLE t(who TEXT, n INTEGER)"
# The other program: one sqlite3 command for the whole test, which keeps its transaction open
# between the statements that the script hands it through `./tool`.
mkfifo tool.in
sqlite3 -batch shared.db <tool.in >tool.out 2>&1 &
tool=$!
exec 3>tool.in
cat >tool <<'TOOL'
#!/usr/bin/env bash
# tool SQL: the running sqlite3 command runs SQL; ends once it has.
printf '%s\n.print done %s\n' "$1" "$$" >tool.in
for _ in $(seq 600); do
    grep -q -x "done $$" tool.out && exit 0
    sleep 0.05
done
exit 1
TOOL
chmod +x tool

status=0
timeout -k 5 90 "$kaxo" -r "$tests/sh/sqlite_sharing.js" >out 2>err || status=$?
echo .quit >&3
wait "$tool" || true
tool=
if [ $status -ne 0 ] || ! grep -q -x "TEST END" out || [ "$(tail -n 1 out)" != "Kaxo OK" ]; then
    echo "FAIL: kaxo status $status"
    cat out err tool.out
    exit 1
fi
if grep -q -v '^done ' tool.out; then
    echo "FAIL: the sqlite3 command failed:"
    cat tool.out
    exit 1
fi

got=$(sqlite3 -batch shared.db "PRAGMA integrity_check; SELECT who, n FROM t ORDER BY who, n")
if [ "$got" != "ok
script|2
script|3
tool|1
tool|2
tool|4" ]; then
    echo "FAIL: sqlite3 read back:"
    echo "$got"
    exit 1
fi
