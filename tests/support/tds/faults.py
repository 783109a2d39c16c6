"""Faults the test server can put in the client's way, and the line protocol that changes them at run time.

Control commands, one per line on the control port; every command answers one line ("OK ..." or "ERR ..."):
  latency MS                 added before every request is answered
  stall REGEX SECONDS        a request whose SQL matches waits SECONDS (-1: until the client cancels)
  stall off
  drop REGEX ROWS [once]     the link is cut after ROWS rows of a result whose SQL matches (once: only
                             the first such result)
  drop off
  refuse on|off              logins fail
  mute on|off                a new connection is taken and never answered (not even its pre-login)
  count                      answers "COUNT n": requests (SQL batches and procedure calls) so far
  logins                     answers "LOGINS n": logins (accepted or not) so far
  reset                      clears every fault and the counts
  password TEXT              (server) the login's password from now on: the rest of the line
"""

import re
import socket
import threading


class Faults:
    def __init__(self):
        self._lock = threading.Lock()
        self.latency_ms = 0
        self.stall_pattern = None
        self.stall_seconds = 0.0
        self.drop_pattern = None
        self.drop_rows = 0
        self.drop_once = False
        self.refuse_logins = False
        self.mute_logins = False
        self._requests = 0
        self._logins = 0

    def count_request(self):
        with self._lock:
            self._requests += 1

    def count_login(self):
        with self._lock:
            self._logins += 1

    def requests(self):
        with self._lock:
            return self._requests

    def stall_for(self, sql):
        """Seconds a request with this SQL must wait (None: no stall, -1: until cancelled)."""
        with self._lock:
            pattern, seconds = self.stall_pattern, self.stall_seconds
        if pattern is not None and pattern.search(sql):
            return seconds
        return None

    def drop_after(self, sql):
        """Rows after which the link is cut for a result of this SQL, or None."""
        with self._lock:
            pattern, rows = self.drop_pattern, self.drop_rows
            if pattern is None or not pattern.search(sql):
                return None
            if self.drop_once:
                self.drop_pattern = None
            return rows

    def apply(self, line):
        words = line.strip().split(None, 1)
        if not words:
            return "ERR empty command"
        command, rest = words[0].lower(), (words[1] if len(words) > 1 else "")
        with self._lock:
            if command == "latency":
                self.latency_ms = int(rest)
            elif command == "stall":
                if rest.strip().lower() == "off":
                    self.stall_pattern = None
                else:
                    pattern, seconds = rest.rsplit(None, 1)
                    self.stall_pattern, self.stall_seconds = re.compile(pattern), float(seconds)
            elif command == "drop":
                if rest.strip().lower() == "off":
                    self.drop_pattern = None
                else:
                    once = rest.rstrip().lower().endswith(" once")
                    if once:
                        rest = rest.rstrip()[: -len(" once")]
                    pattern, rows = rest.rsplit(None, 1)
                    self.drop_pattern, self.drop_rows = re.compile(pattern), int(rows)
                    self.drop_once = once
            elif command == "refuse":
                self.refuse_logins = rest.strip().lower() in ("on", "1", "true")
            elif command == "mute":
                self.mute_logins = rest.strip().lower() in ("on", "1", "true")
            elif command == "count":
                return "COUNT %d" % self._requests
            elif command == "logins":
                return "LOGINS %d" % self._logins
            elif command == "reset":
                self.latency_ms, self.stall_pattern, self.drop_pattern = 0, None, None
                self.refuse_logins, self._requests, self._logins = False, 0, 0
                self.mute_logins = False
            else:
                return "ERR unknown command " + command
        return "OK"


def serve_control(apply, listener, log):
    """Answers control connections, one thread each, until the process ends."""

    def client(conn):
        with conn, conn.makefile("rw", encoding="utf-8", newline="\n") as stream:
            for line in stream:
                try:
                    answer = apply(line)
                except (ValueError, re.error) as error:
                    answer = "ERR " + str(error)
                log("control: %s -> %s" % (line.strip(), answer))
                stream.write(answer + "\n")
                stream.flush()

    while True:
        try:
            conn, _ = listener.accept()
        except OSError:
            return
        threading.Thread(target=client, args=(conn,), daemon=True).start()


def control_listener():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    return listener
