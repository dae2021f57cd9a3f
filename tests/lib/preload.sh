# The GL driver's libraries stay loaded while the program runs, so that the leak checker can
# name what they keep (drivers that the GL unloads would leave reports without a name).
if [ -n "${KAXO_TEST_PRELOAD:-}" ]; then
    export LD_PRELOAD="$KAXO_TEST_PRELOAD${LD_PRELOAD:+:$LD_PRELOAD}"
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
fi
