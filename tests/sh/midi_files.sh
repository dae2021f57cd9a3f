#!/usr/bin/env bash
# MIDI files in the variants that sequencers write load with the length that their tempo map
# gives, and damaged ones are refused. No song ends on a whole second,
# so that the library's count of whole seconds is that number whatever its clock's rounding.
# A song timed in frames of a second also plays, in real time, for as long as it lasts.
set -euo pipefail
. "$(dirname "$0")/../lib/scratch.sh" "$@"
cp "$tests/lib/check.js" .
. "$tests/lib/synth.sh"
capture_sound_to /dev/null
python3 - <<'PY'
import struct

def vlq(n):
    out = [n & 0x7F]
    while n > 0x7F:
        n >>= 7
        out.insert(0, n & 0x7F | 0x80)
    return bytes(out)

def track(events, end=b"\x00\xff\x2f\x00"):
    return b"MTrk" + struct.pack(">I", len(events + end)) + events + end

def song(tracks, division=96, fmt=0):
    return b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division & 0xFFFF) + b"".join(tracks)

def notes(count, ticks=96, running=False):
    # Each note lasts `ticks`; in running status the note-off is a note-on of velocity 0.
    off = b"\x3c\x00" if running else b"\x80\x3c\x00"
    return b"".join(b"\x00\x90\x3c\x64" + vlq(ticks) + off for _ in range(count))

tempo = lambda us: b"\x00\xff\x51\x03" + us.to_bytes(3, "big")
smpte = lambda fps, ticks: (256 - fps) << 8 | ticks
# A beat at 120 beats a minute is half a second: nine notes of a beat last 4.5 seconds.
every_meta = b"".join(b"\x00\xff" + bytes([t]) + b"\x00"
                      for t in (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x20, 0x21, 0x54, 0x58, 0x59, 0x7F))
after_meta = b"\x00\x90\x3c\x64\x00\xff\x01\x03abc\x60\x3c\x00"
after_sysex = b"\x00\x90\x3c\x64\x00\xf0\x03\x7e\x01\xf7\x60\x3c\x00"
escapes = b"\x00\xf0\x02\x7e\x01\x00\xf7\x02\x02\xf7\x00\xf7\x01\xfa"
plain = song([track(notes(9))])
rmid = b"RMID" + b"data" + struct.pack("<I", len(plain)) + plain
# A delta time of four bytes, at a millisecond a tick.
long_delta = 2**21 + 500
# name: (bytes, seconds), or None where the file must be refused
cases = {
    "plain": (plain, 4.5),
    "velocity-0": (song([track(notes(9, running=True))]), 4.5),
    "running-after-meta": (song([track(after_meta * 9)]), 4.5),
    "running-after-sysex": (song([track(after_sysex * 9)]), 4.5),
    "sysex-escapes": (song([track(escapes + notes(9))]), 4.5),
    "empty-metas": (song([track(every_meta + notes(9))]), 4.5),
    # Four beats at 120, then two and a half at 60.
    "tempo-change": (song([track(notes(4) + tempo(1000000) + notes(2) + notes(1, 48))]), 4.5),
    "tempo-in-track-2": (song([track(notes(8) + notes(1, 48)),
                               track(vlq(4 * 96) + b"\xff\x51\x03\x0f\x42\x40")], fmt=1), 6.5),
    # Independent sequences play one after the other.
    "format-2": (song([track(notes(4)), track(notes(5))], fmt=2), 4.5),
    # More tracks than the library plays, each note starting half a beat after the last.
    "forty-tracks": (song([track(vlq(i * 48) + b"\x90\x3c\x64" + vlq(96) + b"\x3c\x00")
                           for i in range(40)], fmt=1), (39 * 48 + 96) / 96 / 2),
    # 25 frames of 40 ticks: 1000 ticks a second, whatever tempo events say.
    "smpte-25": (song([track(notes(4, 1000) + notes(1, 500))], smpte(25, 40)), 4.5),
    "smpte-25-tempo": (song([track(tempo(250000) + notes(4, 1000) + notes(1, 500))],
                            smpte(25, 40)), 4.5),
    # 30 drop frame is 29.97 frames a second: 2997 ticks of 100 a frame.
    "smpte-29.97": (song([track(notes(4, 2997) + notes(1, 1499))], smpte(29, 100)), 4.5),
    "smpte-24": (song([track(notes(4, 1920) + notes(1, 960))], smpte(24, 80)), 4.5),
    "four-byte-delta": (song([track(tempo(96000) + notes(1, long_delta))]), long_delta / 1000),
    "no-end-of-track": (song([track(notes(9), end=b"")]), 4.5),
    "bytes-after-end": (song([track(notes(9), end=b"\x00\xff\x2f\x00\xde\xad\xbe\xef")]), 4.5),
    "unknown-chunk": (plain[:14] + b"XFIH\x00\x00\x00\x03abc" + plain[14:], 4.5),
    "rmid": (b"RIFF" + struct.pack("<I", len(rmid)) + rmid, 4.5),
    "cut": (plain[:-5], None),
    "length-past-end": (plain[:18] + b"\xff\xff\xff\x00" + plain[22:], None),
    "five-byte-delta": (song([track(b"\x81\x81\x81\x81\x01\x90\x3c\x64")]), None),
    "huge-track-count": (plain[:10] + b"\xff\xff" + plain[12:], None),
    "no-tracks": (plain[:10] + b"\x00\x00" + plain[12:], None),
    "format-3": (plain[:9] + b"\x03" + plain[10:], None),
    "short-tempo": (song([track(notes(4), end=b"\x00\xff\x51\x01\x07")]), None),
    "smpte-26": (song([track(notes(4))], smpte(26, 40)), None),
    "smpte-no-ticks": (song([track(notes(4))], smpte(25, 0)), None),
    "short-header": (b"MThd\x00\x00\x00\x04\x00\x00\x00\x01" + plain[14:], None),
    "running-without-status": (song([track(b"\x00\x3c\x64")]), None),
}
with open("cases.txt", "w") as listing:
    for name, (data, seconds) in cases.items():
        open(name + ".mid", "wb").write(data)
        listing.write(f"{name} {'refused' if seconds is None else int(seconds)}\n")
# Two seconds and a half in frames of a second, played in real time.
open("frames.mid", "wb").write(song([track(notes(2, 1000) + notes(1, 500))], smpte(25, 40)))
PY
cat >files.js <<'JS'
Include("check.js");
var start, started = false, frames;
function Setup() {
    var f = new File("cases.txt", FILE.READ), line, failed = 0;
    while ((line = f.ReadLine()) !== null) {
        var row = line.replace(/\s+$/, "").split(" "), got;
        try {
            got = String(new Midi(row[0] + ".mid").length);
        } catch (e) {
            got = e.message == "Can't load midi '" + row[0] + ".mid'" ? "refused" : e.message;
        }
        if (got != row[1]) {
            Println("FAIL: " + row[0] + ".mid: " + got + ", not " + row[1]);
            failed++;
        }
    }
    f.Close();
    CheckEqual(failed, 0, "files that load as they should");
    Check(MIDI_AVAILABLE.valueOf(), "MIDI available");
    // Held, for a song that is collected stops.
    frames = new Midi("frames.mid");
    frames.Play(false);
    start = MsecTime();
}
function Loop() {
    // The player starts the song at its next tick.
    if (MidiIsPlaying()) started = true;
    if (!started || MidiIsPlaying()) return;
    // The player ends the song no sooner than its last note ends; a busy machine only delays it.
    var played = MsecTime() - start;
    Check(played >= 2400, "the song in frames of a second played for " + played + " ms");
    Pass();
}
JS
run_with_synth files.js
grep -qx "TEST END" stdout || { cat stdout stderr; exit 1; }
echo "1 passed, 0 failed"
