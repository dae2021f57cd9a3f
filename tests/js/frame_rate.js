// Frame rates: at 30, 60 and 100 frames a second the frames keep the rate within 1 % over three
// seconds, and GetFramerate() tells the rate of the last second. Frame n after SetFramerate is
// due n / rate seconds after the frame that set it; a busy machine can start a frame late but
// never early, so the rate is read from the frames that came closest to their due times, the
// best of the first half second against the best of the last: what the pacing decides, not how
// long the machine kept the program waiting. Frames faster than the rate fail at once, as no
// load makes them; a measure that comes out slow, or a run with a frame held up for a tenth
// of a second, is taken again, up to three times.
Include("check.js");

var rates = [30, 60, 100];
var which = 0, attempts = 0, set = -1, starts = [], readings = [];
var measure_ms = 3000, window_ms = 500, stall_ms = 100, tries = 3, tolerance = 0.01;

function Setup() {}

// The frame of `from` to `to` that started closest to its due time.
function best(from, to, period) {
    var at = from;
    for (var i = from; i < to; i++) {
        if (starts[i] - i * period < starts[at] - at * period) at = i;
    }
    return at;
}

function median(values) {
    var sorted = values.slice().sort(function (a, b) { return a - b; });
    return sorted[Math.floor(sorted.length / 2)];
}

// True when the attempt kept the rate; false when it is to be taken again.
function judge(rate) {
    // starts[i] is the start of frame i + 1 after the one that set the rate, at `set`.
    var period = 1000 / rate, last = set, stalled = false;
    for (var i = 0; i < starts.length; i++) {
        if (starts[i] - last > period + stall_ms) stalled = true;
        last = starts[i];
    }
    var first_end = 0, last_begin = starts.length;
    while (starts[first_end] < set + window_ms) first_end++;
    while (starts[last_begin - 1] >= set + measure_ms - window_ms) last_begin--;
    var a = best(0, first_end, period), b = best(last_begin, starts.length, period);
    var drift = (starts[b] - b * period) - (starts[a] - a * period);
    var kept = 1000 / (period + drift / (b - a));
    var told = median(readings);
    var figures = "rate " + rate + ": kept " + kept.toFixed(2) + ", told " + told.toFixed(2);
    Println(figures + (stalled ? " (a frame was held up)" : ""));
    Check(stalled || kept <= rate * (1 + tolerance), "frames faster than the rate: " + figures);
    var good = !stalled && Math.abs(kept / rate - 1) <= tolerance &&
               Math.abs(told / rate - 1) <= tolerance;
    Check(good || attempts + 1 < tries, "the rate was not kept: " + figures);
    return good;
}

function Loop() {
    var now = Date.now();
    if (set < 0) {
        SetFramerate(rates[which]);
        set = now;
        starts = [];
        readings = [];
        return;
    }
    starts.push(now);
    if (now - set >= measure_ms - window_ms) readings.push(GetFramerate());
    if (now - set < measure_ms) return;
    if (judge(rates[which])) {
        which++;
        attempts = 0;
    } else {
        attempts++;
    }
    set = -1;
    if (which == rates.length) Pass();
}
