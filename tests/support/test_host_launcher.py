#!/usr/bin/env python3
"""The host launcher runs only the tests' helper scripts, relays their streams and ends them with the
client (run by CTest as support.host_launcher)."""

import json
import os
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.realpath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TDS_SERVER = os.path.join(ROOT, "tests", "support", "tds", "tdsserver.py")


def receive_exactly(connection, size):
    data = b""
    while len(data) < size:
        piece = connection.recv(size - len(data))
        if not piece:
            raise EOFError
        data += piece
    return data


def next_frame(connection):
    kind, length = struct.unpack(">cI", receive_exactly(connection, 5))
    return kind, receive_exactly(connection, length)


def read_frames(connection):
    """Every frame until the launcher closes: a list of (kind, payload)."""
    data = b""
    while True:
        piece = connection.recv(65536)
        if not piece:
            break
        data += piece
    frames = []
    while data:
        kind, length = data[:1], struct.unpack(">I", data[1:5])[0]
        frames.append((kind, data[5:5 + length]))
        data = data[5 + length:]
    return frames


class HostLauncherTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.launcher = subprocess.Popen([sys.executable, os.path.join(HERE, "host_launcher.py")],
                                        stdout=subprocess.PIPE, text=True)
        host, port = cls.launcher.stdout.readline().strip().split(":")
        cls.address = (host, int(port))

    @classmethod
    def tearDownClass(cls):
        cls.launcher.terminate()
        cls.launcher.wait()
        cls.launcher.stdout.close()

    def connect(self, request):
        connection = socket.create_connection(self.address)
        line = request if isinstance(request, bytes) else json.dumps(request).encode()
        connection.sendall(line + b"\n")
        return connection

    def test_anything_but_a_helper_script_is_refused_and_never_runs(self):
        with tempfile.TemporaryDirectory() as folder:
            witness = os.path.join(folder, "ran")
            script = os.path.join(folder, "tdsserver.py")
            with open(script, "w") as out:
                out.write("open(%r, 'w').close()\n" % witness)
            cases = [
                (["python3", "-c", "open(%r, 'w').close()" % witness], "helper script"),
                (["sh", "-c", "touch " + witness], "only python3"),
                (["/bin/touch", witness], "only python3"),
                (["python3", script], "helper script"),  # a helper's name in another folder
                (["python3", TDS_SERVER + "/../../../../bin/x"], "helper script"),
                (["python3"], "not a list"),
                ({"program": "python3"}, "not a list"),
                (b"python3 -c pass", "not JSON"),
            ]
            for request, reason in cases:
                with self.subTest(request=request):
                    with self.connect(request) as connection:
                        frames = read_frames(connection)
                    self.assertEqual(len(frames), 1)
                    self.assertEqual(frames[0][0], b"R")
                    self.assertIn(reason, frames[0][1].decode())
            self.assertFalse(os.path.exists(witness))

    def test_the_tds_server_is_relayed_and_ends_with_the_input(self):
        with tempfile.TemporaryDirectory() as site:
            connection = self.connect(["python3", TDS_SERVER, "--site", site, "--port", "0",
                                       "--stdin-control", "--password", "secret"])
            output = b""
            kinds = []
            with connection:
                connection.sendall(b"count\n")
                connection.shutdown(socket.SHUT_WR)
                for kind, payload in read_frames(connection):
                    kinds.append(kind)
                    if kind == b"O":
                        output += payload
            lines = output.decode().splitlines()
            self.assertEqual(kinds[0], b"S")
            self.assertTrue(lines[0].startswith("PORT "), lines)
            self.assertIn("COUNT 0", lines)
            self.assertEqual(kinds[-1], b"X")

    def start_server_without_input(self, address):
        """A TDS server that stops only when killed, through the launcher at address; its port."""
        connection = socket.create_connection(address)
        connection.sendall(json.dumps(["python3", TDS_SERVER, "--site", self.site.name,
                                       "--port", "0"]).encode() + b"\n")
        self.assertEqual(next_frame(connection), (b"S", b""))
        output = b""
        while b"\n" not in output:
            kind, payload = next_frame(connection)
            output += payload if kind == b"O" else b""
        return connection, int(output.split(b"PORT ")[1].split(b"\n")[0])

    def assert_stops_serving(self, port):
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
            except OSError:
                return
            time.sleep(0.1)
        self.fail("the helper still serves")

    def setUp(self):
        self.site = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.site.cleanup()

    def test_a_reset_kills_the_helper(self):
        connection, port = self.start_server_without_input(self.address)
        connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        connection.close()
        self.assert_stops_serving(port)

    def test_helpers_end_with_the_launcher(self):
        launcher = subprocess.Popen([sys.executable, os.path.join(HERE, "host_launcher.py")],
                                    stdout=subprocess.PIPE, text=True)
        with launcher, launcher.stdout:
            host, port = launcher.stdout.readline().strip().split(":")
            connection, served = self.start_server_without_input((host, int(port)))
            with connection:
                launcher.terminate()
                launcher.wait()
                self.assert_stops_serving(served)


if __name__ == "__main__":
    unittest.main()
