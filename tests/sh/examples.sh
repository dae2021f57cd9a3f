# Every example runs for a while in a window of its own, ends on Escape, and reports "Kaxo OK".
# An example marked "// program: dos" runs in the DOS program only, the others in the Linux
# program; "// flags: ..." gives its flags. With KAXO_SHOTS set to a folder, a picture of each
# is left there.
. "$(dirname "$0")/../lib/common.sh"
. "$tests/lib/display.sh"
start_display
examples="$tests/../examples"
ls "$examples"/*.js >/dev/null || { echo "FAIL: no examples"; exit 1; }
cp -r "$examples"/. .
cp "$dist"/cacert.pem . 2>/dev/null || true
. "$tests/lib/preload.sh"

program=linux
[ "$(basename "$kaxo")" = KAXO.EXE ] && program=dos
ran=0
for script in "$examples"/*.js; do
    name=$(basename "$script")
    label="$name"
    wanted=$(sed -n 's|^// program: ||p' "$script")
    [ "${wanted:-linux}" = "$program" ] || continue
    ran=$((ran + 1))
    # shellcheck disable=SC2046
    timeout -k 5 60 "$kaxo" -r $(sed -n 's|^// flags: ||p' "$script") "$name" >stdout 2>stderr &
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
[ $ran -gt 0 ] || fail "no example ran"
finish
