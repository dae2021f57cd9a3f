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

# run_in_configs SCRIPT FILE...: runs SCRIPT with each flag set of the array `configs`, all at
# once, each in a folder runN of its own that holds the files; then checks each run's exit
# status and last line, and calls `check_run N` when the caller defines it, with the run's stdout
# and stderr in the current folder.
run_in_configs() {
    local script=$1 i
    shift
    for i in "${!configs[@]}"; do
        mkdir "run$i"
        cp "$script" "$@" "run$i/"
        # The status is kept whatever it is: a failed run must not end the folder's shell first.
        (
            cd "run$i"
            code=0
            # shellcheck disable=SC2086
            timeout -k 5 90 "$kaxo" -r ${configs[$i]} "$script" >stdout 2>stderr || code=$?
            # A run whose leak check faulted (preload.sh) is tried once more.
            if [ "$code" -ne 0 ] && declare -F leak_checker_faulted >/dev/null &&
                leak_checker_faulted stderr; then
                code=0
                # shellcheck disable=SC2086
                timeout -k 5 90 "$kaxo" -r ${configs[$i]} "$script" >stdout 2>stderr || code=$?
            fi
            echo "$code" >status
        ) &
    done
    wait
    for i in "${!configs[@]}"; do
        label="kaxo ${configs[$i]}"
        status=$(cat "run$i/status")
        cp "run$i/stdout" "run$i/stderr" .
        expect_status 0
        expect_last "Kaxo OK"
        if declare -F check_run >/dev/null; then check_run "$i"; fi
    done
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "--- last stdout"; cat stdout
        echo "--- last stderr"; cat stderr
        exit 1
    fi
    echo "all checks passed"
}
