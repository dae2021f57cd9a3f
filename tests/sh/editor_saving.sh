#!/usr/bin/env bash
# Nothing a user saves from the editor is lost. The editor runs as an ordinary user (the tests
# run as root, which permissions do not stop), in its real window with real keys, on files that
# it may not read or write, on links, a device, a folder that goes away and a full disk. After
# every failure the file is byte for byte, mode, owner and inode what it was before, nothing
# ran, and the text is still marked as changed; every success keeps what the file was.
. "$(dirname "$0")/../lib/needs_root.sh"
set -u
kaxo=$(realpath "$1") dist=$(realpath "$2")
work=$(mktemp -d)
pid=
disk=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$disk" ] && umount "$disk" 2>/dev/null
    kill "$display_pid" 2>/dev/null
    rm -rf "$work"
}
. "$(dirname "$0")/../lib/display.sh"
start_display
trap cleanup EXIT
user=65534
chmod 755 "$work"
cp "$dist/JSBOOT.ZIP" "$work/"
cd "$work"

. "$(dirname "$0")/../lib/failures.sh"
as_user() { setpriv --reuid=$user --regid=$user --clear-groups "$@"; }
# A folder of the user's own.
user_folder() { mkdir -p "$1" && chown $user:$user "$1"; }
# What must not change: kind, mode, owner, links, inode and the bytes.
snapshot() {
    stat -c '%F %a %u:%g %h %i' "$1"
    [ -f "$1" ] && sha256sum <"$1"
}
keys() {
    xdotool key --delay 80 "$@"
    sleep 0.4
}
running() { kill -0 "$pid" 2>/dev/null; }
# Waits for the program's end; false when it is still running after $1 seconds (a minute by
# default: the leak check at the end takes its time on a busy machine).
ended() {
    local end=$((SECONDS + ${1:-60}))
    while [ $SECONDS -lt $end ]; do
        if ! running; then
            wait "$pid"
            status=$?
            pid=
            return 0
        fi
        sleep 0.1
    done
    return 1
}
# start NAME: the editor as the user on NAME; true once its window (640 x 400) takes keys.
start() {
    as_user "$kaxo" "$1" >stdout 2>stderr &
    pid=$!
    local began=$SECONDS
    find_editor_window $pid && return 0
    if running; then
        echo "no window after $((SECONDS - began)) seconds"
    else
        wait "$pid"
        echo "ended with status $? after $((SECONDS - began)) seconds"
    fi
    return 1
}
# refused NAME [ACTION [MOVED]]: a change is typed and F4 must save it and run; ACTION (a
# command) runs just before. The save must fail: no run, the reason in a box (which a key
# closes), the text still changed (F10 asks), and the file (by then at MOVED) unaltered.
refused() {
    local name=$1 action=${2:-true} moved=${3:-$1} before after
    if [ -e "$moved" ]; then before=$(snapshot "$moved"); else before=$(snapshot "$name"); fi
    start "$name" || { fail "the editor did not open"; return; }
    keys Z
    $action
    keys F4
    sleep 1
    grep -q -E '^Kaxo (OK|ERROR)$' stdout && fail "the script ran although it was not saved"
    keys space F10
    ended 3 && fail "F10 quit without asking: the text lost its changed mark"
    keys y
    ended || fail "the editor did not quit"
    after=$(snapshot "$moved" 2>&1)
    [ "$before" = "$after" ] || fail "the file changed: '$before' became '$after'"
}
# saved NAME: a Z typed at the start of the text and F3 must save it; F10 then quits at once.
saved() {
    local name=$1
    start "$name" || { fail "the editor did not open"; return; }
    keys Z F3 F10
    ended || fail "F10 did not quit after F3: the save failed"
    [ "$(head -c 1 "$name")" = Z ] || fail "the text was not saved: $(head -c 20 "$name")"
}
# Files in a folder besides those named: a save must not leave copies behind.
only() {
    local folder=$1
    shift
    [ "$(ls -A "$folder" | sort | tr '\n' ' ')" = "$* " ] ||
        fail "the folder holds $(ls -A "$folder" | tr '\n' ' ')"
}

# Existing files that the user may not read: the system's reason, the file left alone.
for mode_owner in "600 0:0" "000 $user:$user"; do
    label="unreadable ${mode_owner% *}"
    rm -rf unreadable && user_folder unreadable
    echo "secret text" >unreadable/x.js
    chmod "${mode_owner% *}" unreadable/x.js
    chown "${mode_owner#* }" unreadable/x.js
    before=$(snapshot unreadable/x.js)
    as_user timeout -k 5 30 "$kaxo" unreadable/x.js >stdout 2>stderr
    grep -q "Permission denied" stderr || fail "no reason given"
    grep -q "Template loaded" stdout stderr && fail "the template was loaded"
    [ "$(snapshot unreadable/x.js)" = "$before" ] || fail "the file changed"
    only unreadable x.js
done

label="read-only file"
user_folder ro
printf 'old\n' >ro/x.js
chown $user:$user ro/x.js
chmod 444 ro/x.js
refused ro/x.js
only ro x.js

# A file the user may write in a folder the user may not: written in place.
label="closed folder"
mkdir closed
printf 'old\n' >closed/x.js
chown $user:$user closed/x.js
inode=$(stat -c %i closed/x.js)
saved closed/x.js
[ "$(cat closed/x.js)" = Zold ] || fail "saved $(cat closed/x.js)"
[ "$(stat -c '%i %U' closed/x.js)" = "$inode nobody" ] || fail "not the same file"
only closed x.js

# Another owner's file that the user's group may write keeps its owner.
label="group file"
user_folder group
printf 'old\n' >group/x.js
chown 0:$user group/x.js
chmod 664 group/x.js
saved group/x.js
[ "$(stat -c '%u:%g %a' group/x.js)" = "0:$user 664" ] || fail "owner or mode lost"
only group x.js

label="hard links"
user_folder hard
printf 'old\n' >hard/x.js
ln hard/x.js hard/y.js
chown $user:$user hard/x.js
saved hard/x.js
[ "$(cat hard/y.js)" = Zold ] || fail "the other link kept '$(cat hard/y.js)'"
[ "$(stat -c %h hard/x.js)" = 2 ] || fail "the links were split"
only hard x.js y.js

label="symbolic link"
user_folder sym
printf 'old\n' >sym/target.js
chown $user:$user sym/target.js
ln -s target.js sym/x.js
saved sym/x.js
[ -L sym/x.js ] || fail "the link was replaced"
[ "$(cat sym/target.js)" = Zold ] || fail "the target was not saved"
only sym target.js x.js

# A new script whose name is a link to no file yet: the template goes into the file the link
# points to, and the link stays.
label="dangling link"
user_folder dangling
ln -s made.js dangling/new.js
start dangling/new.js || fail "the editor did not open"
keys space F10 y
ended || fail "the editor did not quit"
[ -L dangling/new.js ] || fail "the link was replaced"
cmp -s dangling/made.js <(unzip -C -p JSBOOT.ZIP JSBOOT/template.txt) ||
    fail "the link's target does not hold the template"
only dangling made.js new.js

# A device that is always full, which the script's name links to by the time it is saved (it
# cannot be loaded: it reads as endless zeros): refused with its reason, never replaced.
label="full device"
user_folder dev
mknod dev/full c 1 7
chmod 666 dev/full
printf 'old\n' >dev/x.js
to_device() { ln -sf full dev/x.js; }
refused dev/x.js to_device dev/full
[ -c dev/full ] && [ -L dev/x.js ] || fail "the device or its link was replaced"
only dev full x.js

label="folder that disappears"
user_folder going
printf 'old\n' >going/x.js
chown $user:$user going/x.js
gone() { mv going went; }
refused going/x.js gone went/x.js
[ -e going ] && fail "the folder came back"

# A full disk: the new text does not fit, neither beside the old one nor in its place.
if mkdir full_disk && mount -t tmpfs -o size=64k,mode=755 tmpfs full_disk 2>/dev/null; then
    disk=$work/full_disk
    chown $user:$user full_disk
    for links in 1 2; do
        label="full disk, $links link(s)"
        rm -f full_disk/*
        head -c 4096 /dev/zero | tr '\0' 'a' >full_disk/x.js
        [ "$links" = 2 ] && ln full_disk/x.js full_disk/y.js
        chown $user:$user full_disk/x.js
        # One page left: room for a copy of the old text, not for a longer text.
        free=$(df --output=avail -B1 full_disk | tail -n 1)
        head -c $((free - 4096)) /dev/zero >full_disk/filler
        refused full_disk/x.js
    done
else
    echo "skipped: the full disk needs a tmpfs mount"
fi

[ "$failures" -eq 0 ] || exit 1
echo "all checks passed"
