# Helpers for shell tests: a fresh folder with the boot archive, and checks that explain what
# they expected. Each test is called with the kaxo binary and the dist folder.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/scratch.sh" "$@"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# run ARGS...: runs kaxo with a time limit; leaves stdout, stderr and status behind.
run() {
    timeout -k 5 60 "$kaxo" "$@" >stdout 2>stderr
    status=$?
}

expect_status() { [ "$status" -eq "$1" ] || fail "$label: exit status $status, want $1"; }
expect_out() { grep -q -F -- "$1" stdout || fail "$label: stdout lacks: $1"; }
expect_err() { grep -q -F -- "$1" stderr || fail "$label: stderr lacks: $1"; }
expect_last() {
    [ "$(tail -n 1 stdout)" = "$1" ] || fail "$label: last line is '$(tail -n 1 stdout)', want '$1'"
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "--- last stdout"; cat stdout
        echo "--- last stderr"; cat stderr
        exit 1
    fi
    echo "all checks passed"
}
