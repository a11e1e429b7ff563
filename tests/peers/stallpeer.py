#!/usr/bin/python3
"""Loopback peer that accepts connections and never answers: no FTP
greeting, no TLS handshake, no HTTP reply. It keeps every connection open
and reads what arrives, so only the client's own time limits end a
transfer.

    stallpeer.py [--lifetime SECONDS]

Prints "LISTENING <port>" once it accepts connections on 127.0.0.1 and one
line "REQUEST {"event": "accepted"}" per connection. Ends when its standard
input closes, or after --lifetime seconds.
"""
import argparse
import json
import os
import socket
import threading

from peerlife import emit, wait_for_end


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lifetime", type=float, default=120.0)
    args = parser.parse_args()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    emit("LISTENING %d" % listener.getsockname()[1])

    held = []

    def drain(conn):
        try:
            while conn.recv(65536):
                pass
        except OSError:
            pass

    def accept():
        while True:
            conn, _ = listener.accept()
            held.append(conn)
            emit("REQUEST " + json.dumps({"event": "accepted"}))
            threading.Thread(target=drain, args=(conn,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    wait_for_end(args.lifetime)
    os._exit(0)


if __name__ == "__main__":
    main()
