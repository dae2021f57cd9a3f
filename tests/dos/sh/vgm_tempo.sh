# The VGM player's tempo in the real program: songs of one kind of wait each, written here by
# python, play on the media library's timer while the script reads the song position and the
# program's millisecond counter, which that same timer advances. Against the format's clock of
# 44,100 samples a second, each reading places the song's start on the counter within a window
# (the counter's 10 ms, the wait that the position stands in, one timer call on either side);
# when the song keeps its tempo the windows of the readings meet, and when it drifts by a few
# per cent they spread over a hundred milliseconds and more.
. "$(dirname "$0")/../../lib/common.sh"
. "$(dirname "$0")/../../lib/display.sh"
start_display

python3 - <<'PY' || fail "python could not write the songs"
import random, struct

def song(name, commands):
    data = b"".join(commands) + b"\x66"
    header = bytearray(0x40)
    header[0:4] = b"Vgm "
    struct.pack_into("<III", header, 4, 0x40 + len(data) - 4, 0x171, 0)
    struct.pack_into("<I", header, 0x34, 0x40 - 0x34)
    open(name, "wb").write(bytes(header) + data)

# Three seconds of each, longer than the script listens.
song("frames60.vgm", [b"\x62"] * 180)
song("frames50.vgm", [b"\x63"] * 150)
song("wait45.vgm", [b"\x61" + struct.pack("<H", 45)] * 2940)
song("wait735.vgm", [b"\x61" + struct.pack("<H", 735)] * 180)
song("short16.vgm", [b"\x7f"] * 8270)
rng = random.Random(29)
song("short_mixed.vgm", [bytes([0x70 + rng.randrange(16)]) for _ in range(15600)])
PY

cat >tempo.js <<'JS'
var songs = ["frames60", "frames50", "wait45", "wait735", "short16", "short_mixed"];
function Setup() {
    songs.forEach(function (name) {
        VgmLoad(name + ".vgm");
        VgmPlay();
        var end = MsecTime() + 1500;
        for (;;) {
            // A reading counts only where the counter did not move while the position was read.
            var before = MsecTime(), position = VgmPos(), after = MsecTime();
            if (before >= end) break;
            if (before == after) Println("AT " + name + " " + before + " " + position);
            Sleep(4);
        }
        VgmStop();
    });
    Stop();
}
function Loop() {}
JS

label="tempo"
run -r -f tempo.js
expect_status 0
expect_last "Kaxo OK"

python3 - JSLOG.TXT <<'PY' || fail "a song does not keep its tempo"
import re, sys
from collections import defaultdict

SAMPLES_PER_MS = 44.1
CALL_MS = 1190 / 1193181 * 1000  # one timer call
TICK_MS = 10                     # the millisecond counter's step

def due_times(name):
    """Byte offset of every command -> the sample at which it is due."""
    data = open(name + ".vgm", "rb").read()[0x40:]
    due, at, time = {}, 0, 0
    while data[at] != 0x66:
        due[at] = time
        c = data[at]
        if c == 0x61:
            time += data[at + 1] | data[at + 2] << 8
            at += 3
        else:
            time += {0x62: 735, 0x63: 882}.get(c, (c & 15) + 1)
            at += 1
    due[at] = time
    return due, sorted(due)

readings = defaultdict(list)
for line in open(sys.argv[1], errors="replace"):
    m = re.match(r"AT (\S+) (\d+) (\d+)$", line.strip())
    if m:
        readings[m.group(1)].append((int(m.group(2)), int(m.group(3))))

failed = False
for name in ["frames60", "frames50", "wait45", "wait735", "short16", "short_mixed"]:
    due, offsets = due_times(name)
    windows = []
    for ms, position in readings[name]:
        if position == 0 or position not in due:
            continue
        # The commands before `position` have run, the one at it has not: the song stands
        # between the time of the one before and its own.
        before = due[offsets[offsets.index(position) - 1]]
        low = before / SAMPLES_PER_MS - CALL_MS - (ms + TICK_MS)
        high = due[position] / SAMPLES_PER_MS + CALL_MS - ms
        windows.append((low, high))
    if len(windows) < 20:
        print("%s: only %d readings of a moving song" % (name, len(windows)))
        failed = True
        continue
    # The start that the most windows hold; a reading taken while the timer thread was caught
    # between its two routines may fall outside.
    edges = sorted([(low, 1) for low, _ in windows] + [(high, -1) for _, high in windows],
                   key=lambda e: (e[0], -e[1]))
    inside = best = 0
    for _, step in edges:
        inside += step
        best = max(best, inside)
    share = best / len(windows)
    print("%s: %d readings, %.0f%% agree on the start" % (name, len(windows), 100 * share))
    if share < 0.9:
        failed = True
sys.exit(1 if failed else 0)
PY
finish
