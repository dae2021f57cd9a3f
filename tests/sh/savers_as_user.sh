#!/usr/bin/env bash
# Every saver (images, PDF, networks, extracted ZIP entries) as an ordinary user: a read-only
# file, a link to a device that is always full and a file on a full disk are refused and left
# byte for byte as they were; a file with two names and a file in a folder the user may not write are written in
# place, so both names, owner and inode stay. What is written is judged by its signature.
. "$(dirname "$0")/../lib/needs_root.sh"
. "$(dirname "$0")/../lib/common.sh"
user=65534
savers="bmp pcx tga png qoi webp pdf net extract"
chmod 755 "$work"
disk=
trap '[ -n "$disk" ] && umount "$disk"; rm -rf "$work"' EXIT
mkdir user
cp "$tests/lib/check.js" JSBOOT.ZIP user/
cp "$tests/sh/savers_as_user.js" user/test.js
cd user
mkdir closed
mknod full c 1 7
chmod 666 full
for s in $savers; do
    echo "old $s" >"$s.ro" && chmod 444 "$s.ro"
    ln -s full "$s.full"
    echo "old $s" >"$s.linked" && ln "$s.linked" "$s.other"
    echo "old $s" >"closed/$s.open"
done
refused=(./*.ro full)
if mkdir disk && mount -t tmpfs -o size=64k tmpfs disk 2>/dev/null; then
    disk=$PWD/disk
    for s in $savers; do echo "old $s" >"disk/$s.disk"; done
    # Not a page left: a new file cannot take the old one's place.
    head -c "$(df --output=avail -B1 disk | tail -n 1)" /dev/zero >disk/filler 2>/dev/null
    refused+=(disk/*.disk)
else
    echo "skipped: the full disk needs a tmpfs mount"
fi
long=$(printf 'l%.0s' $(seq 246))
for s in $savers; do
    echo "old $s" >"$s.setid"
    echo "old $s" >"$long.$s"
done
chown -R $user:$user .
chown root:root closed
chmod 444 ./*.ro
# After the change of owner, which clears them.
chmod 6751 ./*.setid
snapshot() { for f in "$@"; do stat -c '%n %F %a %u:%g %h %i' "$f"; [ -f "$f" ] && sha256sum "$f"; done; }
refused_before=$(snapshot "${refused[@]}")
inodes_before=$(stat -c '%n %i %u' ./*.linked closed/*.open)

label="savers"
setpriv --reuid=$user --regid=$user --clear-groups timeout -k 5 60 "$kaxo" -r test.js >stdout 2>stderr
status=$?
expect_status 0
expect_out "TEST END"
[ "$(snapshot "${refused[@]}")" = "$refused_before" ] || fail "a refused file changed"
for s in $savers; do [ -L "$s.full" ] || fail "$s: the link to the device was replaced"; done
[ "$(stat -c '%n %i %u' ./*.linked closed/*.open)" = "$inodes_before" ] ||
    fail "a file was replaced instead of written in place"
[ -z "$(ls closed | grep -v '\.open$')" ] || fail "files left in the closed folder: $(ls closed)"
for s in $savers; do
    label=$s
    cmp -s "$s.linked" "$s.other" || fail "$label: the second name has other bytes"
    cmp -s "$s.linked" "closed/$s.open" || fail "$label: the two saves differ"
    head -c 4 "$s.linked" | od -An -c | tr -d ' \n' >head.txt
    case $s in
    bmp) want='BM' ;; pcx) want='\n' ;; tga) want='\0' ;; png) want='211PNG' ;;
    qoi) want='qoif' ;; webp) want='RIFF' ;; pdf) want='%PDF' ;; net) want='21' ;;
    extract) want='001002003' ;;
    esac
    case "$(cat head.txt)" in "$want"*) ;; *) fail "$label begins with $(cat head.txt)" ;; esac
    # Writing clears the set-id bits of a file for its owner; the saved file has them again.
    [ "$(stat -c %a "$s.setid")" = 6751 ] || fail "$label: the mode became $(stat -c %a "$s.setid")"
    # A name too long for the unique part of a file beside it is saved all the same.
    for f in "$s.setid" "$long.$s"; do
        [ "$(head -c 4 "$f" | od -An -c | tr -d ' \n')" = "$(cat head.txt)" ] ||
            fail "$label: $f was not saved"
    done
done
[ -z "$(ls -A | grep '^\.kaxo')" ] || fail "files left beside: $(ls -A | grep '^\.kaxo')"
finish
