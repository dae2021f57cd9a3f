# Whole sectors on disk images, judged from outside: a sector written by a script is found at
# its offset by both addressing methods, no byte changes without -x, and failing BIOS and DPMI
# services give the functions' own messages.
. "$(dirname "$0")/../../lib/common.sh"

# Two images of 64 sectors; sector n holds the byte n at every offset.
python3 - <<'PY'
for name in ("HD80.IMG", "HD81.IMG"):
    with open(name, "wb") as f:
        for n in range(64):
            f.write(bytes([n]) * 512)
PY
cp HD80.IMG HD80.ORIG
cp HD81.IMG HD81.ORIG
cat >PC.CFG <<'CFG'
harddisks = 2
disk80 = HD80.IMG
disk81 = HD81.IMG
disk81.extensions = no
disk81.geometry = 4/2/8
CFG

cat >write.js <<'JS'
function Setup() {
    var bytes = [];
    for (var i = 0; i < 512; i++) bytes.push((i * 7 + 1) & 255);
    try {
        RawWrite("not a drive", 0, 0);
        RawWrite(128, 42, bytes);
        RawWrite(129, 21, bytes);
        SetExitMessage("written\n");
    } catch (e) {
        SetExitMessage(e.message + "\n");
    }
    Stop();
}
function Loop() {}
JS
sed 's|RawWrite("not a drive", 0, 0);||' write.js >write_ok.js

label="without -x"; run -r write.js; expect_status 0
expect_out "Raw write is disabled, needs to be enabled at command line!"
cmp -s HD80.IMG HD80.ORIG && cmp -s HD81.IMG HD81.ORIG || fail "$label: an image changed"

label="with -x"; run -r -x write_ok.js; expect_status 0; expect_out "written"
python3 - <<'PY' || fail "$label: the images do not hold the sectors where they belong"
want = bytes((i * 7 + 1) & 255 for i in range(512))
for name, sector in (("HD80.IMG", 42), ("HD81.IMG", 21)):
    data = open(name, "rb").read()
    orig = open(name.replace(".IMG", ".ORIG"), "rb").read()
    assert len(data) == len(orig) == 64 * 512, name
    at = sector * 512
    assert data[at:at + 512] == want, name
    assert data[:at] == orig[:at] and data[at + 512:] == orig[at + 512:], name
PY

# Each case: a line of the configuration, an expression, and what it gives or throws.
cat >probe.js <<'JS'
function Setup() {
    var text;
    try { text = String(eval(ARGS[1])); } catch (e) { text = "threw " + e.message; }
    SetExitMessage(text + "\n");
    Stop();
}
function Loop() {}
JS
cp PC.CFG base.cfg
while IFS='|' read -r config expression want; do
    [ -z "$expression" ] && continue
    { cat base.cfg; printf '%b\n' "$config"; } >PC.CFG
    label="$config: $expression"; run -r -x probe.js "$expression"; expect_status 0; expect_out "$want"
done <<'CASES'
|RawRead(128, 5)[511] + RawRead(129, 13)[0]|18
fail = int13|GetDiskStatus(128)|-1
fail = int13|RawRead(128, 0)|threw Could not read disk sector
fail = int13|GetRawSectorSize(129)|threw Could not determine number of sectors
fail = dosmem|RawRead(129, 0)|threw Could not read disk sector
fail = dosmem|RawWrite(128, 0, new Array(512))|threw Could not write disk sector
fail = dosmem|GetRawSectorSize(128)|threw Could not determine number of sectors
fail = int13.41|RawRead(128, 13)[0] + "/" + GetRawSectorSize(128)|13/1008
fail = int13.42|RawRead(128, 0)|threw Could not read disk sector
fail = int13.43|RawWrite(128, 0, new Array(512))|threw Could not write disk sector
fail = int13.08|RawRead(129, 0)|threw Could not read disk sector
fail = int13.48|GetRawSectorSize(128)|threw Could not determine number of sectors
disk81 = NOTHERE.IMG|RawRead(129, 0)|threw Could not read disk sector
disk80.readonly = yes|RawWrite(128, 0, new Array(512))|threw Could not write disk sector
harddisks = 0|GetNumberOfHDD()|0
CASES
finish
