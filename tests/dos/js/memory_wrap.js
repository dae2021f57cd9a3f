// MemoryInfo counts bytes in unsigned 32 bits, as the DPMI host's own fields do: the figures of
// a host with 4 GB or more wrap.
// program: dos
// fixture: memory-4gb/PC.CFG
Include("check.js");

function Setup() {
    var m = MemoryInfo();
    CheckEqual(m.total, 4096, "1048577 pages");
    CheckEqual(m.remaining, 0, "1048576 pages");
    Pass();
}
