#!/usr/bin/env bash
# Tabs when a line can grow no more: the sanitizers' allocator refuses blocks above 4 MiB, so a
# line of tabs stops growing at 3754259 columns, which is not a multiple of four. Loading must
# drop the spaces that do not fit, and Tab at the end of the full line must give up, instead of
# trying for ever to reach the next multiple of four. Without the sanitizers nothing is refused
# and the test proves nothing, so it runs only in their build.
set -u
kaxo=$(realpath "$1") dist=$(realpath "$2")
if ! nm -D "$kaxo" 2>/dev/null | grep -q __asan_init && ! ldd "$kaxo" | grep -q libasan; then
    echo "skipped: not a sanitizer build"
    exit 0
fi
work=$(mktemp -d)
pid=
. "$(dirname "$0")/../lib/display.sh"
start_display
trap 'kill $pid $display_pid 2>/dev/null; rm -rf "$work"' EXIT
cp "$dist/JSBOOT.ZIP" "$work/"
cd "$work"
fail() {
    echo "FAIL: $*"
    echo "--- stderr"; tail -n 20 stderr
    exit 1
}

python3 -c 'import sys; sys.stdout.write("a\t" * 1000000)' >tabs.js
ASAN_OPTIONS="${ASAN_OPTIONS:-}:allocator_may_return_null=1:max_allocation_size_mb=4" \
    "$kaxo" tabs.js >stdout 2>stderr &
pid=$!

find_editor_window $pid || fail "no editor window"
# The keys wait in the queue while the text loads; F10 quits only once load and Tab are done.
xdotool key --delay 100 End Tab F10
for _ in $(seq 600); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
kill -0 $pid 2>/dev/null && fail "the editor hangs: loading or Tab never ends on a full line"
wait $pid
status=$?
[ $status -eq 0 ] || fail "exit status $status"
cmp -s tabs.js <(python3 -c 'import sys; sys.stdout.write("a\t" * 1000000)') ||
    fail "the file was changed"
echo "all checks passed"
