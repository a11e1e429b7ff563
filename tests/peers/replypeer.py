#!/usr/bin/python3
"""Loopback HTTP peer that answers as a failing or working store would, so
that the judgement of finished replies is tested on real network replies.

  /status/<code>  that status; a 200 carries the body "data"
  /empty          200 with an empty body
  /close          reads the request and closes the connection unanswered
  /stall          no answer for 8 s
  /head-only      200 for HEAD, 405 for anything else

The query string is ignored. The port is printed as "PORT <n>" on stdout,
then one line "REQUEST <json>" (method, path as sent, headers) for every
request. Used as an HTTP proxy it sees the full address in the path, so a
store's virtual-host names need not resolve.
"""

import argparse
import json
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from peerlife import serve_until_end


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        sys.stderr.write("replypeer: " + (fmt % args) + "\n")

    def answer(self, status, body=b""):
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length", "0"))
        if length:
            self.rfile.read(length)
        print("REQUEST " + json.dumps({"method": self.command, "path": self.path,
                                       "headers": dict(self.headers.items())}), flush=True)
        path = self.path.split("?", 1)[0]
        if path.startswith("/status/"):
            status = int(path[len("/status/"):])
            self.answer(status, b"data" if status == 200 else b"<Error>refused</Error>")
        elif path == "/empty":
            self.answer(200)
        elif path == "/close":
            self.close_connection = True
            self.connection.shutdown(2)
        elif path == "/stall":
            time.sleep(8)
            self.answer(200, b"late")
        elif path == "/head-only":
            self.answer(200 if self.command == "HEAD" else 405)
        else:
            self.answer(404)

    do_GET = handle_any
    do_HEAD = handle_any
    do_PUT = handle_any
    do_POST = handle_any


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lifetime", type=float, default=240.0)
    parser.add_argument("--until-stdin-closes", action="store_true")
    args = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    serve_until_end(server, args.lifetime, args.until_stdin_closes)


if __name__ == "__main__":
    main()
