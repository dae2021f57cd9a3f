# The GL driver's libraries stay loaded while the program runs, so that the leak checker can
# name what they keep (drivers that the GL unloads would leave reports without a name).
if [ -n "${KAXO_TEST_PRELOAD:-}" ]; then
    export LD_PRELOAD="$KAXO_TEST_PRELOAD${LD_PRELOAD:+:$LD_PRELOAD}"
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
fi

# The leak checker stops every thread of the program at its end to scan their memory; now and
# then its own tracer faults there ("Tracer caught signal"), more often in programs that ran the
# GL driver's threads. Such an end says nothing of the program: it reached its exit, and only the
# check could not run. True when the standard error file $1 shows that.
leak_checker_faulted() {
    grep -q "^Tracer caught signal" "$1" && grep -q "LeakSanitizer has encountered a fatal error" "$1"
}
