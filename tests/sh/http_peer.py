"""The HTTP and HTTPS server of curl_peer.sh, on loopback. It answers most requests with a JSON
account of what it received, so that the script can check method, headers, cookies, bodies and
forms; it also plays proxy, asks for a password, redirects (also to itself for ever, and to any
address), resets and stalls. A plain listener beside it counts the connections that reach it.

Usage: http_peer.py CERT KEY CLIENT_CA. Prints the HTTP, HTTPS and client-certificate HTTPS
ports and the listener's port on one line."""
import base64
import email.parser
import email.policy
import json
import socket
import ssl
import struct
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

LO = "127.0.0.1"
PASSWORD = "Basic " + base64.b64encode(b"user:secret").decode()
PROXY_PASSWORD = "Basic " + base64.b64encode(b"proxy:pass").decode()
RESET_AFTER = 10000
STALL_SECONDS = 3
# Requests to each /loop/NAME, which redirects to itself.
loops = {}
# Connections that reached the plain listener.
accepted = []


def form_parts(content_type, body):
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode() + b"\r\n\r\n" + body)
    return [{"name": part.get_param("name", header="content-disposition"),
             "filename": part.get_filename(),
             "type": part.get_content_type() if part.get("Content-Type") else None,
             "data": part.get_payload(decode=True).hex()}
            for part in message.iter_parts()]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, code, body, content_type="application/json", extra=()):
        if not isinstance(body, bytes):
            body = json.dumps(body).encode()
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Set-Cookie", "served=yes")
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def account(self, body):
        return {"method": self.command, "path": self.path,
                "headers": {k.lower(): v for k, v in self.headers.items()},
                "length": len(body), "body": body.hex(),
                "tls": isinstance(self.connection, ssl.SSLSocket)}

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        path = self.path
        if path.startswith("http://"):
            if self.headers.get("Proxy-Authorization") != PROXY_PASSWORD:
                return self.reply(407, b"proxy password", "text/plain",
                                  [("Proxy-Authenticate", 'Basic realm="proxy"')])
            return self.reply(200, dict(self.account(body), proxied=True))
        if path == "/auth":
            if self.headers.get("Authorization") != PASSWORD:
                return self.reply(401, b"who are you", "text/plain",
                                  [("WWW-Authenticate", 'Basic realm="kaxo"')])
            return self.reply(200, b"welcome", "text/plain")
        if path.startswith("/redirect/"):
            left = int(path.rsplit("/", 1)[1])
            target = "/echo" if left == 0 else f"/redirect/{left - 1}"
            return self.reply(302, b"", "text/plain", [("Location", target)])
        if path.startswith("/loop/"):
            loops[path] = loops.get(path, 0) + 1
            return self.reply(302, b"", "text/plain", [("Location", path)])
        if path.startswith("/loops/"):
            return self.reply(200, {"requests": loops.get("/loop/" + path[len("/loops/"):], 0)})
        if path.startswith("/go?"):
            return self.reply(302, b"", "text/plain", [("Location", path[len("/go?"):])])
        if path == "/accepted":
            return self.reply(200, {"connections": len(accepted)})
        if path == "/form":
            return self.reply(200, form_parts(self.headers["Content-Type"], body))
        if path == "/missing":
            return self.reply(404, b"no such thing", "text/plain")
        if path == "/stall":
            time.sleep(STALL_SECONDS)
            return self.reply(200, b"late", "text/plain")
        if path == "/reset":
            self.send_response(200)
            self.send_header("Content-Length", str(RESET_AFTER * 100))
            self.end_headers()
            self.wfile.write(b"x" * RESET_AFTER)
            self.wfile.flush()
            # Linger 0: the close sends a reset in the middle of the body.
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                       struct.pack("ii", 1, 0))
            self.connection.close()
            self.close_connection = True
            return
        self.reply(200, self.account(body))

    do_GET = do_POST = do_PUT = do_DELETE = handle_any


def serve(context=None):
    server = ThreadingHTTPServer((LO, 0), Handler)
    server.daemon_threads = True
    if context:
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def listen():
    listener = socket.create_server((LO, 0))

    def run():
        while True:
            connection, _ = listener.accept()
            accepted.append(connection)

    threading.Thread(target=run, daemon=True).start()
    return listener.getsockname()[1]


def main():
    cert, key, client_ca = sys.argv[1:4]
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(cert, key)
    mutual = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    mutual.load_cert_chain(cert, key)
    mutual.verify_mode = ssl.CERT_REQUIRED
    mutual.load_verify_locations(client_ca)
    print(serve(), serve(tls), serve(mutual), listen(), flush=True)
    # The test ends the server; this bound keeps a forgotten one from living on.
    time.sleep(120)


main()
