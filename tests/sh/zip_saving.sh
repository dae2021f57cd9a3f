#!/usr/bin/env bash
# Archives that a script writes as an ordinary user, judged by unzip and by python's zipfile:
# entries of no bytes, archives without entries (written, never deleted), an archive that is
# collected without Close(), paths that cannot be written (refused when the Zip is made), a
# device that is always full and a full disk (the old archive stays whole, the log tells of an
# archive that was collected and could not be written). The sanitizers' leak check at the end of
# the run catches bytes lost for empty entries.
. "$(dirname "$0")/../lib/needs_root.sh"
. "$(dirname "$0")/../lib/common.sh"
user=65534
chmod 755 "$work"
disk=
trap '[ -n "$disk" ] && umount "$disk"; rm -rf "$work"' EXIT
mkdir user
cp "$tests/lib/check.js" JSBOOT.ZIP user/
cp "$tests/sh/zip_saving.js" user/test.js
cd user
: >empty.txt
mkdir closed open
python3 - <<'PY'
import zipfile
for name, entries in (("old.zip", ["old.txt"]), ("gone.zip", ["a.txt", "b.txt"])):
    with zipfile.ZipFile(name, "w") as z:
        for entry in entries:
            z.writestr(entry, "text of " + entry)
PY
mknod full c 1 7
chmod 666 full
ln -s full full.zip
if mkdir disk && mount -t tmpfs -o size=64k tmpfs disk 2>/dev/null; then
    disk=$PWD/disk
    # An archive that fills the disk but for a little: a new one cannot be written beside it.
    python3 - <<'PY'
import random, zipfile
random.seed(15)
with zipfile.ZipFile("disk/big.zip", "w", zipfile.ZIP_STORED) as z:
    z.writestr("noise", bytes(random.getrandbits(8) for _ in range(40000)))
PY
    before_big=$(sha256sum <disk/big.zip)
else
    echo "skipped: the full disk needs a tmpfs mount"
fi
chown -R $user:$user .
chown root:root closed

label="script"
setpriv --reuid=$user --regid=$user --clear-groups timeout -k 5 60 "$kaxo" -r test.js >stdout 2>stderr
status=$?
expect_status 0
expect_out "TEST END"
expect_last "Kaxo OK"

# unzip and python must both accept each archive and find exactly these entries and bytes.
judge() {
    local archive=$1 want=$2
    label="$archive"
    [ -f "$archive" ] || { fail "no archive"; return; }
    unzip -t "$archive" >unzip.out 2>&1
    local unzip_status=$?
    if [ -z "$want" ]; then
        # unzip warns of an archive without entries (status 1), and fails on one it cannot read.
        [ $unzip_status -le 1 ] && grep -q "zipfile is empty" unzip.out ||
            fail "unzip -t: $(cat unzip.out)"
    else
        [ $unzip_status -eq 0 ] || fail "unzip -t: $(cat unzip.out)"
    fi
    got=$(python3 - "$archive" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(" ".join("%s=%s" % (i.filename, z.read(i).hex()) for i in z.infolist()))
PY
)
    [ "$got" = "$want" ] || fail "python finds '$got', want '$want'"
}
judge entries.zip "empty-array= empty-bytes= empty-file= three=010203"
judge none.zip ""
judge appended.zip ""
judge old.zip ""
judge gone.zip ""
judge collected.zip "kept=4b"

label="full device"
[ -L full.zip ] && [ -c full ] || fail "the device or its link was replaced"
grep -q "Could not write ZIP 'full.zip': No space left on device" JSLOG.TXT ||
    fail "the log does not tell of the collected archive: $(grep -i zip JSLOG.TXT)"
label="closed folder"
[ -z "$(ls closed)" ] || fail "files appeared: $(ls closed)"
if [ -n "$disk" ]; then
    label="full disk"
    [ "$(sha256sum <disk/big.zip)" = "$before_big" ] || fail "the old archive changed"
    [ "$(ls disk)" = big.zip ] || fail "the disk holds $(ls disk)"
fi
finish
