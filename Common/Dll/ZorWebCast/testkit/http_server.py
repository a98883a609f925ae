# An HTTP server on 127.0.0.1 for the webcast's tests. It keeps what is PUT,
# answers POST with "ok", GET with what was PUT (or /bytes/<n> with n
# bytes), checks Basic auth when a user is given, and writes each request as
# a JSON line to the log. Modes: normal, 401 (always), 500 (always), stall
# (never answers), trickle (one byte a second). Prints "PORT <n>" once it listens.
# A form post's fields, decoded as the form's content type says, are logged
# too, each as "form.<name>" (ISO-8859-1 text, as the webcast sends).
# Usage: log mode user password [port]   (user "-" for none; port 0 or none:
# any free one)
import base64
import json
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

log_path, mode, user, password = sys.argv[1:5]
port = int(sys.argv[5]) if len(sys.argv) > 5 else 0
store = {}
lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, body):
        entry = {
            "method": self.command,
            "path": self.path,
            "auth": self.headers.get("Authorization", ""),
            "expect": self.headers.get("Expect", ""),
            "content_type": self.headers.get("Content-Type", ""),
            "length": len(body),
            "body": body.decode("latin-1"),
        }
        if entry["content_type"] == "application/x-www-form-urlencoded":
            for name, value in urllib.parse.parse_qsl(body.decode("latin-1"), keep_blank_values=True,
                                                      encoding="latin-1"):
                entry["form." + name] = value
        with lock:
            with open(log_path, "a") as f:
                f.write(json.dumps(entry) + "\n")

    def authorized(self):
        if user == "-":
            return True
        want = "Basic " + base64.b64encode(("%s:%s" % (user, password)).encode()).decode()
        return self.headers.get("Authorization") == want

    def reply(self, code, data=b""):
        self.send_response(code)
        if code == 401:
            self.send_header("WWW-Authenticate", 'Basic realm="webcast"')
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if mode == "trickle":
            for b in data:
                self.wfile.write(bytes([b]))
                self.wfile.flush()
                time.sleep(1)
        else:
            self.wfile.write(data)

    def handle_any(self):
        n = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(n) if n else b""
        self.record(body)
        if mode == "500":
            return self.reply(500)
        if mode == "stall":
            time.sleep(3600)
            return
        if mode == "401" or not self.authorized():
            return self.reply(401)
        if self.command == "PUT":
            with lock:
                store[self.path] = body
            return self.reply(201)
        if self.command == "POST":
            return self.reply(200, b"ok")
        if self.path.startswith("/bytes/"):
            return self.reply(200, b"x" * int(self.path[7:]))
        with lock:
            data = store.get(self.path)
        if data is None:
            return self.reply(404)
        return self.reply(200, data)

    do_GET = do_PUT = do_POST = handle_any


server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
server.daemon_threads = True
print("PORT", server.server_address[1], flush=True)
server.serve_forever()
