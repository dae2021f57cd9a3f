
// Printers on the parallel ports, numbered from 0 for LPT1.

// Bits of the printer status byte.
var LPT = {
    Status: {
        TIMEOUT: 0x01, IO_ERROR: 0x08, SELECTED: 0x10, OUT_OF_PAPER: 0x20, ACKNOWLEDGE: 0x40,
        NOT_BUSY: 0x80
    }
};

// The status of a printer taken apart; `ready` when it is selected and reports no error.
function LPTStatus(printer) {
    var s = _LPTStatus(printer);
    var bits = LPT.Status;
    var status = {
        value: s,
        timeout: (s & bits.TIMEOUT) != 0,
        ioError: (s & bits.IO_ERROR) != 0,
        selected: (s & bits.SELECTED) != 0,
        outOfPaper: (s & bits.OUT_OF_PAPER) != 0,
        acknowledge: (s & bits.ACKNOWLEDGE) != 0,
        notBusy: (s & bits.NOT_BUSY) != 0
    };
    status.ready = status.selected && !status.timeout && !status.ioError && !status.outOfPaper;
    return status;
}

// Resets a printer; true when it is ready afterwards.
function LPTReset(printer) {
    _LPTReset(printer);
    return LPTStatus(printer).ready;
}

// Prints text with the line ends that printers expect; throws when the printer is not ready,
// because the BIOS would drop every byte silently.
function LPTPrint(printer, text) {
    if (!LPTStatus(printer).ready) throw new Error("Printer " + printer + " is not ready");
    _LPTSend(printer, String(text).replace(/\r?\n/g, "\r\n"));
}

function LPTPrintln(printer, text) {
    LPTPrint(printer, String(text) + "\n");
}
