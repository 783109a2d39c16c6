#!/usr/bin/env python3
"""Runs the tests' Linux-side helper programs for Windows test programs under Wine.

A Windows program under Wine cannot keep a pipe to a Linux program it starts, so the tests reach their
helpers (the TDS test server, the workbook read-back) through this launcher on a loopback port instead.

Per connection the client sends one line, a JSON list: "python3", the helper script, its arguments. Only
the helper scripts of ALLOWED run, with this launcher's choice of interpreter; anything else is refused.
After that line the client's bytes are the child's stdin, and the client's half-close closes it. Towards
the client every piece is a frame: one kind byte, a 4-byte big-endian length, the payload:
  S  started (empty)           O  stdout bytes        E  stderr bytes
  X  exit code (ASCII; minus the signal number when killed), last
  R  refused: the reason (UTF-8), last
A client that resets the connection has the child killed.

  host_launcher.py [--port N] --run COMMAND...   serves while COMMAND runs, which finds the launcher in
                                                 GEO_HOST_LAUNCHER=127.0.0.1:<port>; exits with its code
  host_launcher.py [--port N]                    serves until stopped; prints "127.0.0.1:<port>" first
"""

import argparse
import json
import os
import shutil
import signal
import socketserver
import struct
import subprocess
import sys
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))

# The helper scripts a client may run, each with the Python modules it needs beyond the standard library.
ALLOWED = {
    os.path.join(ROOT, "tests", "support", "tds", "tdsserver.py"): (),
    os.path.join(ROOT, "tests", "export", "workbook_readback.py"): ("openpyxl", "xlrd"),
}

# The programs of the host a client may run by name: poppler's readers of the PDF files tests make.
ALLOWED_PROGRAMS = ("pdftotext", "pdfinfo", "pdftoppm")

MAX_REQUEST_BYTES = 64 * 1024


class Refused(Exception):
    pass


# The helpers running now: they go with the launcher, so none outlives the tests that started it.
_children = set()
_children_lock = threading.Lock()

_interpreters = {}
_interpreters_lock = threading.Lock()


def interpreter_for(modules):
    """The first python3 (this one, then those on PATH) that imports all of modules, or None."""
    with _interpreters_lock:
        if modules not in _interpreters:
            candidates = [sys.executable]
            for folder in os.environ.get("PATH", "").split(os.pathsep):
                found = shutil.which("python3", path=folder) if folder else None
                if found and found not in candidates:
                    candidates.append(found)
            chosen = None
            for candidate in candidates:
                if not modules:
                    chosen = candidate
                    break
                probe = subprocess.run([candidate, "-c", "import " + ", ".join(modules)],
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, check=False)
                if probe.returncode == 0:
                    chosen = candidate
                    break
            _interpreters[modules] = chosen
        return _interpreters[modules]


def command_for(request):
    """The command line to run for a client's request; Refused when it names no allowed helper."""
    if (not isinstance(request, list) or len(request) < 2
            or not all(isinstance(part, str) for part in request)):
        raise Refused("the request is not a list of program and arguments")
    if request[0] in ALLOWED_PROGRAMS:
        found = shutil.which(request[0])
        if found is None:
            raise Refused(request[0] + " is not installed on the host")
        return [found] + request[1:]
    if request[0] != "python3":
        raise Refused("only python3 and " + ", ".join(ALLOWED_PROGRAMS) + " run here")
    script = os.path.realpath(request[1])
    if script not in ALLOWED:
        raise Refused("not a helper script of this launcher: " + request[1])
    python = interpreter_for(ALLOWED[script])
    if python is None:
        raise Refused("no python3 with " + " and ".join(ALLOWED[script]) + " on PATH")
    return [python, script] + request[2:]


class Connection(socketserver.BaseRequestHandler):
    def setup(self):
        self.send_lock = threading.Lock()
        self.client_gone = False

    def send(self, kind, payload=b""):
        with self.send_lock:
            if self.client_gone:
                return
            try:
                self.request.sendall(kind + struct.pack(">I", len(payload)) + payload)
            except OSError:
                self.client_gone = True

    def read_request(self):
        data = b""
        while b"\n" not in data:
            if len(data) > MAX_REQUEST_BYTES:
                raise Refused("the request line is too long")
            piece = self.request.recv(4096)
            if not piece:
                raise Refused("the connection ended before the request")
            data += piece
        line, rest = data.split(b"\n", 1)
        try:
            request = json.loads(line.decode("utf-8"))
        except ValueError:
            raise Refused("the request is not JSON") from None
        return request, rest

    def handle(self):
        try:
            request, early_input = self.read_request()
            command = command_for(request)
        except (Refused, OSError) as refusal:
            self.send(b"R", str(refusal).encode("utf-8"))
            return
        try:
            child = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, bufsize=0)
        except OSError as error:
            self.send(b"R", ("could not start: %s" % error).encode("utf-8"))
            return
        with _children_lock:
            _children.add(child)
        self.send(b"S")
        relays = [threading.Thread(target=self.relay_output, args=(child.stdout, b"O"), daemon=True),
                  threading.Thread(target=self.relay_output, args=(child.stderr, b"E"), daemon=True)]
        for relay in relays:
            relay.start()
        threading.Thread(target=self.relay_input, args=(child, early_input), daemon=True).start()
        for relay in relays:
            relay.join()
        code = child.wait()
        with _children_lock:
            _children.discard(child)
        self.send(b"X", str(code).encode("ascii"))

    def relay_output(self, stream, kind):
        while True:
            piece = stream.read(65536)
            if not piece:
                return
            self.send(kind, piece)

    def relay_input(self, child, early_input):
        # A half-close ends the child's input; a reset (the client killed it or died hard) ends the child.
        def write_all(data):
            view = memoryview(data)
            while view:
                view = view[child.stdin.write(view):]

        try:
            write_all(early_input)
            while True:
                piece = self.request.recv(65536)
                if not piece:
                    break
                write_all(piece)
        except ConnectionResetError:
            child.kill()
        except OSError:
            pass
        try:
            child.stdin.close()
        except OSError:
            pass


def stop_children():
    with _children_lock:
        for child in _children:
            child.kill()


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0, help="the loopback port (default: a free one)")
    parser.add_argument("--run", action="store_true", help="serve while the command after it runs")
    arguments = sys.argv[1:]
    command = arguments[arguments.index("--run") + 1:] if "--run" in arguments else []
    args = parser.parse_args(arguments[:len(arguments) - len(command)])
    if args.run and not command:
        parser.error("--run needs a command")

    server = Server(("127.0.0.1", args.port), Connection)
    address = "127.0.0.1:%d" % server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()

    def stop(received, _frame):
        raise SystemExit(128 + received)

    if not args.run:
        signal.signal(signal.SIGTERM, stop)
        print(address, flush=True)
        try:
            threading.Event().wait()
        except KeyboardInterrupt:
            pass
        finally:
            stop_children()
        return 0

    environment = dict(os.environ, GEO_HOST_LAUNCHER=address)
    child = subprocess.Popen(command, env=environment)
    # The command is stopped with the launcher, so nothing it started stays behind.
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, lambda received, _frame: child.send_signal(received))
    code = child.wait()
    stop_children()
    return code if code >= 0 else 128 - code


if __name__ == "__main__":
    sys.exit(main())
