#!/usr/bin/python3
"""Loopback FTP server (Debian's pyftpdlib) standing in for a supplier's
order system.

    ftppeer.py --user NAME PASSWORD HOME PERM [--user ...]
               [--read-limit BYTES_PER_SECOND] [--lifetime SECONDS]

Each --user is an account with its home folder (the folder the client sees
as "/") and pyftpdlib's permission letters: "elradfmw" may store files,
"elr" may only list and read, so a store is refused with 550 as a real
server refuses it. --read-limit throttles what the server reads of an
upload, so that a transfer makes slow but steady progress.

Prints "LISTENING <port>" once it accepts connections on 127.0.0.1, then one
line "REQUEST <json>" per event: {"event": "login", "user": ...},
{"event": "login-failed", "user": ...}, {"event": "stored", "user": ...,
"path": <path below the home>} after a complete upload and
{"event": "incomplete", ...} after a broken one.

Ends when its standard input closes, or after --lifetime seconds.
"""
import argparse
import json
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

from peerlife import emit, wait_for_end


def report(event, **fields):
    fields["event"] = event
    emit("REQUEST " + json.dumps(fields))


class Handler(FTPHandler):
    homes = {}

    def relative(self, path):
        home = self.homes.get(self.username, "")
        return os.path.relpath(path, home)

    def on_login(self, username):
        report("login", user=username)

    def on_login_failed(self, username, password):
        report("login-failed", user=username)

    def on_file_received(self, file):
        report("stored", user=self.username, path=self.relative(file))

    def on_incomplete_file_received(self, file):
        report("incomplete", user=self.username, path=self.relative(file))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--user", action="append", nargs=4, default=[])
    parser.add_argument("--read-limit", type=int, default=0)
    parser.add_argument("--lifetime", type=float, default=120.0)
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    for name, password, home, perm in args.user:
        os.makedirs(home, exist_ok=True)
        authorizer.add_user(name, password, home, perm=perm)
        Handler.homes[name] = os.path.realpath(home)
    Handler.authorizer = authorizer
    Handler.banner = "loopback supplier order system"
    if args.read_limit > 0:
        ThrottledDTPHandler.read_limit = args.read_limit
        Handler.dtp_handler = ThrottledDTPHandler

    server = FTPServer(("127.0.0.1", 0), Handler)
    emit("LISTENING %d" % server.socket.getsockname()[1])

    threading.Thread(target=server.serve_forever, kwargs={"timeout": 0.05}, daemon=True).start()
    wait_for_end(args.lifetime)
    # The server loop runs on its own thread; leaving at once also drops
    # any connection a test left open.
    sys.stdout.flush()
    os._exit(0)


if __name__ == "__main__":
    main()
