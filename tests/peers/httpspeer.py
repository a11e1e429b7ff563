#!/usr/bin/python3
"""Loopback HTTPS server standing in for a supplier's order system that
takes orders by HTTPS POST with Basic authentication.

    httpspeer.py --cert CERT.pem --key KEY.pem --user NAME --password PASSWORD
                 [--lifetime SECONDS]

As real servers do, a request without credentials gets 401 with a Basic
challenge, and so does one with wrong credentials; the client must answer
the challenge and send the body again. An authorised POST gets 200 with a
short body; one to a path below /status/CODE/ gets that status instead (a
302 with a Location), as a server that moved or failed would answer.

Prints "LISTENING <port>" once it accepts TLS connections on 127.0.0.1, then
one line "REQUEST <json>" per request: method, path as sent, the user name
of its Basic credential ("" without one), whether it was authorised, the
content type and the body in base64.

Ends when its standard input closes, or after --lifetime seconds.
"""
import argparse
import base64
import json
import os
import ssl
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from peerlife import emit, wait_for_end


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    user = ""
    password = ""

    def log_message(self, fmt, *args):
        pass

    def credential(self):
        header = self.headers.get("Authorization", "")
        if not header.lower().startswith("basic "):
            return "", None
        try:
            plain = base64.b64decode(header[6:].strip()).decode("utf-8")
        except (ValueError, UnicodeDecodeError):
            return "", None
        name, _, password = plain.partition(":")
        return name, password

    def answer(self, status, body, headers=()):
        payload = body.encode("utf-8")
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(payload)

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        name, password = self.credential()
        authorised = name == self.user and password == self.password
        emit("REQUEST " + json.dumps({
            "method": self.command,
            "path": self.path,
            "user": name,
            "authorised": authorised,
            "contentType": self.headers.get("Content-Type", ""),
            "body": base64.b64encode(body).decode("ascii"),
        }))
        if not authorised:
            self.answer(401, "authorisation required",
                        [("WWW-Authenticate", 'Basic realm="orders"')])
            return
        if self.command != "POST":
            self.answer(405, "orders are posted")
            return
        status = 200
        parts = self.path.split("/")
        if len(parts) > 2 and parts[1] == "status" and parts[2].isdigit():
            status = int(parts[2])
        headers = [("Location", "https://127.0.0.1/elsewhere")] if 300 <= status < 400 else []
        self.answer(status, "order received" if status < 300 else "order refused", headers)

    do_GET = do_PUT = do_HEAD = do_DELETE = do_POST = handle_any


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--lifetime", type=float, default=120.0)
    args = parser.parse_args()

    Handler.user = args.user
    Handler.password = args.password

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True).start()
    emit("LISTENING %d" % server.server_address[1])

    wait_for_end(args.lifetime)
    os._exit(0)


if __name__ == "__main__":
    main()
