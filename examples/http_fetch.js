// Fetches a URL with Curl and shows the status, the headers and the start of the body.
// Without an argument it fetches this very file through a file:// URL, which needs no network.
// Run: ./run -r examples/http_fetch.js [url]
//  e.g. python3 -m http.server 8000 --bind 127.0.0.1 &
//       ./run -r examples/http_fetch.js http://127.0.0.1:8000/
function OwnUrl() {
    var name = ARGS[0];
    return "file://" + (name.charAt(0) == "/" ? name : GetEnv("PWD") + "/" + name);
}

function Setup() {
    var url = ARGS.length > 1 ? ARGS[1] : OwnUrl();
    var curl = new Curl();
    curl.SetFollowLocation(true);
    curl.SetTimeout(10);
    try {
        var result = curl.DoRequest(url);
        var body = result[0].ToString();
        Println("GET " + curl.GetLastUrl() + " -> " + result[2]);
        Println(result[1].ToString());
        Println(result[0].length + " bytes; the first lines:");
        Println(body.split("\n").slice(0, 5).join("\n"));
    } catch (e) {
        Println("The request failed: " + e.message);
    }
    Stop();
}

function Loop() {}
