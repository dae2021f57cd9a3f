// Kaxo's half of curl_peer.sh. ARGS after the script name: the ports of the HTTP server, the
// HTTPS server, the HTTPS server that wants a client certificate, a port nobody listens on and
// a listener that counts the connections that reach it.
Include("check.js");

var base, secure, mutual, closed, listener;

function Json(result) {
    return JSON.parse(result[0].ToString());
}

function Defaults() {
    var c = new Curl();
    var r = c.DoRequest(base + "/echo?x=1");
    CheckEqual(r.length, 3);
    CheckEqual(r[2], 200);
    var text = r[0].ToString();
    CheckEqual(r[0].length, text.length, "the body's length");
    var j = JSON.parse(text);
    CheckEqual(j.method, "GET");
    CheckEqual(j.path, "/echo?x=1");
    CheckEqual(j.headers["user-agent"], "Kaxo/V1.12 (Ovarix 1.2) cURL/8.5.0");
    var head = r[1].ToString();
    Check(/^HTTP\/1\.1 200 OK\r\n/.test(head), "the status line heads the headers");
    Check(head.indexOf("Set-Cookie: served=yes\r\n") > 0, "the raw headers are all there");
    CheckEqual(r[1].length, head.length);
    CheckEqual(c.GetResponseCode(), 200);
    CheckEqual(c.GetLastUrl(), base + "/echo?x=1");
    var missing = c.DoRequest(base + "/missing");
    CheckEqual(missing[2], 404, "an error status is no failure");
    CheckEqual(missing[0].ToString(), "no such thing");
}

function Headers() {
    var c = new Curl();
    c.AddHeader("X-One: 1");
    c.AddHeader("X-Two: two");
    c.SetReferer("http://referrer.invalid/page");
    c.SetCookies("a=1; b=2");
    var h = Json(c.DoRequest(base + "/echo")).headers;
    CheckEqual(h["x-one"], "1");
    CheckEqual(h["x-two"], "two");
    CheckEqual(h.referer, "http://referrer.invalid/page");
    CheckEqual(h.cookie, "a=1; b=2");

    c.ClearHeaders();
    c.SetReferer("");
    c.SetCookies();
    c.SetUserAgent("");
    h = Json(c.DoRequest(base + "/echo")).headers;
    CheckEqual(h["x-one"], undefined, "ClearHeaders");
    CheckEqual(h.referer, undefined, "an empty text removes the option");
    CheckEqual(h.cookie, undefined, "no text removes the option");
    CheckEqual(h["user-agent"], undefined, "no user agent at all");
    c.SetUserAgent(null);
    CheckEqual(Json(c.DoRequest(base + "/echo")).headers["user-agent"], "null");
}

// A line break or a zero inside a text for the request's head is refused, and the text set
// before stays: no header of the script's choosing reaches the server.
function BadHeaderTexts() {
    var c = new Curl();
    c.AddHeader("X-Good: 1");
    c.SetUserAgent("agent");
    c.SetReferer("http://referrer.invalid/");
    c.SetCookies("a=1");
    var setters = [
        ["AddHeader", function (t) { c.AddHeader("X-A: 1" + t + "X-Injected: yes"); }],
        ["SetUserAgent", function (t) { c.SetUserAgent("agent" + t + "X-Injected: yes"); }],
        ["SetReferer", function (t) { c.SetReferer("http://r.invalid/" + t + "X-Injected: yes"); }],
        ["SetCookies", function (t) { c.SetCookies("a=1" + t + "X-Injected: yes"); }],
        ["AddPostData type", function (t) {
            c.AddPostData("f", "v", "text/plain" + t + "X-Injected: yes");
        }],
    ];
    ["\r\n", "\n", "\r", "\u0000"].forEach(function (bad) {
        setters.forEach(function (s) {
            CheckThrows(function () { s[1](bad); }, "Header text must not hold a line break or a zero",
                        s[0] + " with " + JSON.stringify(bad));
        });
    });
    var h = Json(c.DoRequest(base + "/echo")).headers;
    CheckEqual(h["x-injected"], undefined, "an injected header");
    CheckEqual([h["x-good"], h["x-a"], h["user-agent"], h.referer, h.cookie],
               ["1", undefined, "agent", "http://referrer.invalid/", "a=1"], "the texts set before");
    c.SetPost();
    var j = Json(c.DoRequest(base + "/echo"));
    CheckEqual(j.method, "POST");
    CheckEqual(j.length, 0, "no part was added");
}

function Methods() {
    var c = new Curl();
    c.SetPost();
    c.AddPostData("field", "value");
    c.AddPostData("file", new ByteArray([0, 1, 2, 255]), "application/octet-stream", "data.bin");
    var parts = Json(c.DoRequest(base + "/form"));
    CheckEqual(parts.length, 2);
    CheckEqual(parts[0].name, "field");
    CheckEqual(parts[0].data, "76616c7565", "the text part");
    CheckEqual(parts[0].filename, null);
    CheckEqual(parts[1].name, "file");
    CheckEqual(parts[1].filename, "data.bin");
    CheckEqual(parts[1].type, "application/octet-stream");
    CheckEqual(parts[1].data, "000102ff", "the bytes part");

    var bytes = new ByteArray(), hex = "";
    for (var i = 0; i < 300; i++) {
        bytes.Push(i * 7);
        hex += ("0" + ((i * 7) & 255).toString(16)).slice(-2);
    }
    c.SetPut(bytes);
    CheckEqual(c.__put_data__, bytes, "the array is kept for the upload");
    var j = Json(c.DoRequest(base + "/echo"));
    CheckEqual(j.method, "PUT");
    CheckEqual(j.headers["content-length"], "300");
    CheckEqual(j.body, hex, "exactly the array's bytes");
    CheckThrows(function () { c.SetPut("text"); }, "ByteArray expected");
    CheckEqual(Json(c.DoRequest(base + "/echo")).method, "PUT", "a failed SetPut changes nothing");

    // A PUT leaves nothing behind: the next POST and GET are what they say.
    c.SetPost();
    CheckEqual(c.__put_data__, null);
    j = Json(c.DoRequest(base + "/echo"));
    CheckEqual(j.method, "POST", "POST after PUT");
    Check(j.headers["content-type"].indexOf("multipart/form-data") === 0, "the form is sent");
    c.ClearPostData();
    CheckEqual(Json(c.DoRequest(base + "/echo")).method, "POST", "POST without a form");
    c.SetPut(bytes);
    c.DoRequest(base + "/echo");
    c.SetGet();
    j = Json(c.DoRequest(base + "/echo"));
    CheckEqual(j.method, "GET", "GET after PUT");
    CheckEqual(j.length, 0);
}

function AuthAndRedirects() {
    var c = new Curl();
    CheckEqual(c.DoRequest(base + "/auth")[2], 401);
    c.SetUserPw("user:secret");
    var r = c.DoRequest(base + "/auth");
    CheckEqual(r[2], 200);
    CheckEqual(r[0].ToString(), "welcome");

    c = new Curl();
    CheckEqual(c.DoRequest(base + "/redirect/2")[2], 302, "redirects are not followed at first");
    c.SetFollowLocation(true);
    r = c.DoRequest(base + "/redirect/2");
    CheckEqual(r[2], 200);
    CheckEqual(c.GetLastUrl(), base + "/echo");
    CheckEqual(r[1].ToString().match(/^HTTP\/1\.1 \d+/gm).join(","),
               "HTTP/1.1 302,HTTP/1.1 302,HTTP/1.1 302,HTTP/1.1 200", "every response's headers");
    c.SetMaxRedirs(1);
    CheckThrows(function () { c.DoRequest(base + "/redirect/2"); }, "[47] ");
    CheckThrows(function () { c.SetMaxRedirs(-5); }, "Non negative number expected: -5");
    c.SetMaxRedirs(5);
    CheckEqual(c.DoRequest(base + "/redirect/2")[2], 200, "the object is still usable");
}

// A server that redirects to itself gets the first request and 50 redirects, or as many as the
// script allows; a redirect leads to HTTP or HTTPS only, and no connection is made for another.
function EndlessAndForeignRedirects() {
    var c = new Curl();
    c.SetFollowLocation(true);
    function requests(name) { return Json(c.DoRequest(base + "/loops/" + name)).requests; }
    CheckThrows(function () { c.DoRequest(base + "/loop/a"); },
                "[47] Number of redirects hit maximum amount");
    CheckEqual(requests("a"), 51, "the request and 50 redirects");
    c.SetMaxRedirs(3);
    CheckThrows(function () { c.DoRequest(base + "/loop/b"); }, "[47] ");
    CheckEqual(requests("b"), 4, "the request and 3 redirects");
    c.SetMaxRedirs(200);
    CheckThrows(function () { c.DoRequest(base + "/loop/c"); }, "[47] ");
    CheckEqual(requests("c"), 201, "a limit of the script's own above 50");

    c.SetCaFile("server.pem");
    // A peer that was reached after all would keep the request waiting for its greeting.
    c.SetTimeout(10);
    var j = Json(c.DoRequest(base + "/go?" + secure + "/echo"));
    CheckEqual(j.tls, true, "a redirect from HTTP to HTTPS");
    CheckEqual(Json(c.DoRequest(secure + "/echo")).tls, true);
    ["ftp", "ftps", "dict", "gopher", "telnet", "smtp", "imap", "pop3", "rtsp", "mqtt", "ldap",
     "scp", "sftp", "smb"].forEach(function (scheme) {
        CheckThrows(function () { c.DoRequest(base + "/go?" + scheme + "://" + listener + "/x"); },
                    "[1] Unsupported protocol", scheme);
    });
    CheckThrows(function () { c.DoRequest(base + "/go?file:///dev/null"); },
                "[1] Unsupported protocol", "a local file");
    CheckEqual(Json(c.DoRequest(base + "/accepted")).connections, 0, "no other protocol's peer");
}

function Proxy() {
    var c = new Curl();
    c.SetProxy("127.0.0.1");
    c.SetProxyPort(+ARGS[1]);
    // The proxy fetches the page; the name is never resolved here.
    CheckEqual(c.DoRequest("http://far.invalid/through")[2], 407, "the proxy wants a password");
    c.SetProxyUser("proxy:pass");
    var j = Json(c.DoRequest("http://far.invalid/through"));
    CheckEqual(j.proxied, true);
    CheckEqual(j.path, "http://far.invalid/through");
}

function Failures() {
    var c = new Curl();
    CheckThrows(function () { c.DoRequest("http://127.0.0.1:" + closed + "/"); },
                "[7] Couldn't connect to server");
    CheckEqual(c.DoRequest(base + "/echo")[2], 200, "usable after a refused connection");
    var reset = null;
    try {
        c.DoRequest(base + "/reset");
    } catch (e) {
        reset = e.message;
    }
    Check(/^\[(18|56)\] /.test(reset), "a reset in mid-transfer: " + reset);
    c.SetTimeout(1);
    CheckThrows(function () { c.DoRequest(base + "/stall"); }, "[28] Timeout was reached");
    CheckThrows(function () { c.SetTimeout(-1); }, "Non negative number expected: -1");
    CheckThrows(function () { c.SetConnectTimeout(-2); }, "Non negative number expected: -2");
    c.SetTimeout(0);
    c.SetConnectTimeout(0);
    CheckEqual(c.DoRequest(base + "/echo")[2], 200, "usable after a time-out");
}

function Https() {
    var c = new Curl();
    // cacert.pem holds the system's authorities, which do not know the test's certificate.
    CheckThrows(function () { c.DoRequest(secure + "/echo"); }, "[60] ");
    c.SetCaFile("server.pem");
    var j = Json(c.DoRequest(secure + "/echo"));
    CheckEqual(j.tls, true);
    c.SetCaFile("");
    CheckThrows(function () { c.DoRequest(secure + "/echo"); }, "[", "the library's authorities");
    c.SetSslVerify(false);
    CheckEqual(c.DoRequest(secure + "/echo")[2], 200, "no verification");
    c.SetSslVerify(true);
    CheckThrows(function () { c.DoRequest(secure + "/echo"); }, "[");

    // A new object reads cacert.pem in the working folder.
    Rename("cacert.pem", "system.pem");
    Rename("server.pem", "cacert.pem");
    CheckEqual(new Curl().DoRequest(secure + "/echo")[2], 200, "the default authorities file");

    var m = new Curl();
    CheckThrows(function () { m.DoRequest(mutual + "/echo"); }, "[", "no client certificate");
    m.SetCertificate("client.pem");
    m.SetKey("client.key");
    m.SetKeyPassword("wrong");
    CheckThrows(function () { m.DoRequest(mutual + "/echo"); }, "[", "a wrong key password");
    m.SetCertificatePassword("kaxo");
    CheckEqual(m.DoRequest(mutual + "/echo")[2], 200, "the later password wins");
}

function Setup() {
    base = "http://127.0.0.1:" + ARGS[1];
    secure = "https://127.0.0.1:" + ARGS[2];
    mutual = "https://127.0.0.1:" + ARGS[3];
    closed = ARGS[4];
    listener = "127.0.0.1:" + ARGS[5];
    Defaults();
    Headers();
    BadHeaderTexts();
    Methods();
    AuthAndRedirects();
    EndlessAndForeignRedirects();
    Proxy();
    Failures();
    Https();
    Gc();
    Pass();
}
