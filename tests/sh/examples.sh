# Every example runs for a while in a window of its own, ends on Escape, and reports "Kaxo OK".
# With KAXO_SHOTS set to a folder, a picture of each is left there.
. "$(dirname "$0")/../lib/common.sh"
. "$tests/lib/display.sh"
start_display
examples="$tests/../examples"
ls "$examples"/*.js >/dev/null || { echo "FAIL: no examples"; exit 1; }
cp -r "$examples"/. .
cp "$dist"/cacert.pem . 2>/dev/null || true
# The GL driver's libraries stay loaded, so that the leak checker can name what they keep.
if [ -n "${KAXO_TEST_PRELOAD:-}" ]; then
    export LD_PRELOAD="$KAXO_TEST_PRELOAD${LD_PRELOAD:+:$LD_PRELOAD}"
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
fi

for script in "$examples"/*.js; do
    name=$(basename "$script")
    label="$name"
    timeout -k 5 60 "$kaxo" -r "$name" >stdout 2>stderr &
    pid=$!
    # Some examples end by themselves; the others get Escape once their window is up.
    window=$(timeout 20 xdotool search --sync --onlyvisible --name kaxo 2>/dev/null | head -n 1)
    sleep 1.5
    if kill -0 $pid 2>/dev/null && [ -n "$window" ]; then
        if [ -n "${KAXO_SHOTS:-}" ]; then
            mkdir -p "$KAXO_SHOTS"
            import -window root "$KAXO_SHOTS/${name%.js}.png" 2>/dev/null || true
        fi
        xdotool mousemove --window "$window" 10 10 key --window "$window" Escape 2>/dev/null
    fi
    wait $pid
    status=$?
    expect_status 0
    expect_last "Kaxo OK"
    if [ "$(tail -n 1 stdout)" != "Kaxo OK" ]; then tail -n 5 stdout; fi
done
finish
