#!/usr/bin/python3
"""Scripted loopback HTTP server that records raw requests.

    rawhttp.py SCRIPT.json [--lifetime SECONDS]

SCRIPT.json holds {"responses": [...]}: one entry per request, in order (the
last entry answers every further request). An entry is
    {"status": 200, "headers": {"Name": "value"}, "body": "text"}
or  {"stall": SECONDS}: read the request, send nothing, close after SECONDS.
An answer may also hold "pauseAfter": BYTES (or a list of byte offsets) and
"pause": SECONDS (default 0.5): the body goes out in parts, with the pause
after each offset.

Prints "LISTENING <port>" once it accepts connections on 127.0.0.1, then for
every request one line "REQUEST <json>" with the request line exactly as
received, the headers in order and the body. Tests use it as their HTTP
proxy, so the request line carries the full address the client built.

Ends when its standard input closes, or after --lifetime seconds.
"""
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from peerlife import emit, wait_for_end

lock = threading.Lock()
state = {"next": 0}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    responses = []

    def log_message(self, fmt, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        with lock:
            index = min(state["next"], len(self.responses) - 1)
            state["next"] += 1
        emit("REQUEST " + json.dumps({
            "requestline": self.requestline,
            "method": self.command,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body": body.decode("latin-1"),
        }))
        answer = self.responses[index]
        if "stall" in answer:
            time.sleep(float(answer["stall"]))
            self.close_connection = True
            return
        payload = answer.get("body", "").encode("utf-8")
        self.send_response(int(answer.get("status", 200)))
        for name, value in answer.get("headers", {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        if self.command == "HEAD":
            return
        offsets = answer.get("pauseAfter", [])
        if not isinstance(offsets, list):
            offsets = [offsets]
        sent = 0
        for offset in sorted(int(o) for o in offsets):
            if sent < offset < len(payload):
                self.wfile.write(payload[sent:offset])
                self.wfile.flush()
                time.sleep(float(answer.get("pause", 0.5)))
                sent = offset
        self.wfile.write(payload[sent:])

    do_GET = do_PUT = do_HEAD = do_DELETE = do_POST = handle_any


def main():
    args = sys.argv[1:]
    lifetime = 120.0
    if "--lifetime" in args:
        i = args.index("--lifetime")
        lifetime = float(args[i + 1])
        del args[i:i + 2]
    with open(args[0], encoding="utf-8") as f:
        Handler.responses = json.load(f)["responses"] or [{"status": 200}]

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True).start()
    emit("LISTENING %d" % server.server_address[1])

    wait_for_end(lifetime)
    server.shutdown()


if __name__ == "__main__":
    main()
