#!/usr/bin/python3
"""Loopback stand-in for the mail service's messages API.

It checks what the real service checks (method, path /v3/<domain>/messages,
the Basic credential), parses the multipart form with the standard
library's email parser and records every part in order with its name, file
name, content type and bytes. The answer is chosen by the "to" field, as
the service's answer depends on the recipient:

  invalid@...   400, body saying the address is not a valid address
  bad@...       400 without that text
  fail500@...   500
  stall@...     no answer for 8 s
  notqueued@... 200 with a body that does not confirm queueing
  redirect@...  302 to another address, with a body that says it queued
  anything else 200 {"message": "Queued. Thank you."}

GET /_requests returns the recorded requests as JSON (bytes in base64),
POST /_reset forgets them. The port is printed as "PORT <n>" on stdout.
"""

import argparse
import base64
import email.parser
import email.policy
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from peerlife import serve_until_end


class State:
    lock = threading.Lock()
    requests = []


def parse_form(content_type, body):
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + body)
    parts = []
    if not message.is_multipart():
        return parts, "not multipart"
    for part in message.iter_parts():
        disposition = part.get("Content-Disposition", "")
        parts.append({
            "disposition": str(disposition),
            "name": part.get_param("name", header="content-disposition"),
            "filename": part.get_filename(),
            "contentType": part.get("Content-Type"),
            "data": base64.b64encode(part.get_payload(decode=True) or b"").decode("ascii"),
        })
    return parts, None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    domain = ""
    credential = ""

    def log_message(self, fmt, *args):
        sys.stderr.write("mailpeer: " + (fmt % args) + "\n")

    def answer(self, status, body, content_type="application/json", location=None):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if location:
            self.send_header("Location", location)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def read_body(self):
        length = int(self.headers.get("Content-Length", "0"))
        return self.rfile.read(length) if length else b""

    def record(self, entry):
        with State.lock:
            State.requests.append(entry)

    def do_GET(self):
        if self.path == "/_requests":
            with State.lock:
                self.answer(200, json.dumps(State.requests))
            return
        self.read_body()
        self.record({"method": "GET", "path": self.path, "rejected": "method"})
        self.answer(405, '{"message": "Method not allowed"}')

    def do_POST(self):
        body = self.read_body()
        if self.path == "/_reset":
            with State.lock:
                State.requests.clear()
            self.answer(200, "{}")
            return
        entry = {"method": "POST", "path": self.path,
                 "authorization": self.headers.get("Authorization", "")}
        if self.path != "/v3/%s/messages" % self.domain:
            entry["rejected"] = "path"
            self.record(entry)
            self.answer(404, '{"message": "Not found"}')
            return
        expected = "Basic " + base64.b64encode(self.credential.encode("utf-8")).decode("ascii")
        if entry["authorization"] != expected:
            entry["rejected"] = "auth"
            self.record(entry)
            self.answer(401, "Forbidden", "text/plain")
            return
        parts, problem = parse_form(self.headers.get("Content-Type", ""), body)
        if problem:
            entry["rejected"] = problem
            self.record(entry)
            self.answer(400, '{"message": "bad form"}')
            return
        entry["parts"] = parts
        self.record(entry)
        to = ""
        for part in parts:
            if part["name"] == "to":
                to = base64.b64decode(part["data"]).decode("utf-8")
                break
        if to.startswith("invalid@"):
            self.answer(400, '{"message": "\'to\' parameter is not a valid address. please check documentation"}')
        elif to.startswith("bad@"):
            self.answer(400, '{"message": "from parameter is missing"}')
        elif to.startswith("fail500@"):
            self.answer(500, '{"message": "Internal error"}')
        elif to.startswith("stall@"):
            time.sleep(8)
            self.answer(200, '{"message": "Queued. Thank you."}')
        elif to.startswith("redirect@"):
            self.answer(302, '{"message": "Queued. Thank you."}', location="http://127.0.0.1:9/v3/moved/messages")
        elif to.startswith("notqueued@"):
            self.answer(200, '{"message": "Domain is disabled"}')
        else:
            self.answer(200, '{"id": "<1@%s>", "message": "Queued. Thank you."}' % self.domain)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--domain", required=True)
    parser.add_argument("--credential", required=True)
    parser.add_argument("--lifetime", type=float, default=240.0)
    parser.add_argument("--until-stdin-closes", action="store_true")
    args = parser.parse_args()
    Handler.domain = args.domain
    Handler.credential = args.credential
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    serve_until_end(server, args.lifetime, args.until_stdin_closes)


if __name__ == "__main__":
    main()
