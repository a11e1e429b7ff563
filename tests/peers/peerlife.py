"""What the loopback peers share: the one-line reports a test reads from their
standard output, and their life, which the test holds by the other end of
their standard input so that a test that dies takes its peers along, and
which a lifetime bounds in case a test forgot to stop one.

Imported by the peers beside it (a script's own folder is first on the
import path).
"""
import sys
import threading

_lock = threading.Lock()


def emit(line):
    """One whole line on stdout, never mixed with another thread's."""
    with _lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def wait_for_end(lifetime):
    """Returns when standard input closes, or after `lifetime` seconds."""
    done = threading.Event()

    def watch_stdin():
        sys.stdin.read()
        done.set()

    threading.Thread(target=watch_stdin, daemon=True).start()
    done.wait(lifetime)


def serve_until_end(server, lifetime, until_stdin_closes):
    """Serves on this thread until `lifetime` seconds have passed, or, with
    `until_stdin_closes`, standard input closes first."""
    timer = threading.Timer(lifetime, server.shutdown)
    timer.daemon = True
    timer.start()
    if until_stdin_closes:
        threading.Thread(target=lambda: (sys.stdin.buffer.read(), server.shutdown()), daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()
