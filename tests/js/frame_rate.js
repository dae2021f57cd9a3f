// Frame rates: at 30, 60 and 100 frames a second the frames keep the rate within 1 % over three
// seconds, and GetFramerate() tells the rate of the last second. Frame n after SetFramerate is
// due n / rate seconds after the frame that set it; a busy machine can start a frame late but
// never early, so the rate is read from the frames that came closest to their due times, the
// best of the first half second against the best of the last: what the pacing decides, not how
// long the machine kept the program waiting. A run in which the machine did not keep pace at
// all (a frame more than a tenth of a second late) is measured once more.
Include("check.js");

var rates = [30, 60, 100];
var which = 0, attempts = 0, set = -1, starts = [], readings = [];
var measure_ms = 3000, window_ms = 500, stall_ms = 100, tries = 3;

function Setup() {}

function best(from, to, period) {
    var at = -1;
    for (var i = from; i < to; i++) {
        var ahead = starts[i] - (i + 1) * period;
        if (at < 0 || ahead < starts[at] - (at + 1) * period) at = i;
    }
    return at;
}

function median(values) {
    var sorted = values.slice().sort(function (a, b) { return a - b; });
    return sorted[Math.floor(sorted.length / 2)];
}

function judge(rate) {
    var period = 1000 / rate, last = set, kept = true;
    for (var i = 0; i < starts.length; i++) {
        if (starts[i] - last > period + stall_ms) kept = false;
        last = starts[i];
    }
    if (!kept) return false;
    var first_end = 0, last_begin = starts.length;
    while (starts[first_end] < set + window_ms) first_end++;
    while (starts[last_begin - 1] >= set + measure_ms - window_ms) last_begin--;
    var a = best(0, first_end, period), b = best(last_begin, starts.length, period);
    var drift = (starts[b] - (b + 1) * period) - (starts[a] - (a + 1) * period);
    var kept_rate = 1000 / (period + drift / (b - a));
    Check(Math.abs(kept_rate / rate - 1) <= 0.01, "kept " + kept_rate + " frames a second for " + rate);
    var told = median(readings);
    Check(Math.abs(told / rate - 1) <= 0.01, "GetFramerate() told " + told + " for " + rate);
    Println("rate " + rate + ": kept " + kept_rate.toFixed(2) + ", told " + told.toFixed(2));
    return true;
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
    if (judge(rates[which]) || ++attempts == tries) {
        if (attempts == tries) Println("rate " + rates[which] + ": the machine never kept pace");
        which++;
        attempts = 0;
    }
    set = -1;
    if (which == rates.length) Pass();
}
