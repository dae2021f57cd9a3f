# Failures of a test that goes on past them, so that one run shows every case that fails: each
# one is printed with the case's `label` and the output the program left in stdout and stderr.
# The test ends with `[ "$failures" -eq 0 ] || exit 1`.
failures=0
fail() {
    echo "FAIL: $label: $*"
    echo "--- stdout"; cat stdout
    echo "--- stderr"; cat stderr
    failures=$((failures + 1))
}
