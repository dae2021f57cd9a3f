// One DoRequest of the URL; prints the time it took and the bytes received.
function Setup() {
    var curl = new Curl();
    var start = MsecTime();
    var result = curl.DoRequest(ARGS[1]);
    Println("MILLISECONDS " + (MsecTime() - start));
    Println("BYTES " + result[0].length);
    Stop();
}

function Loop() {}
