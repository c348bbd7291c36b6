#!/usr/bin/env python3
"""The updater's HTTP client built for Windows (curl on Schannel) under Wine, against a loopback
HTTPS server on the host name localhost (Windows' name check refuses an IP address): it trusts
the test authority handed to it as a blob, and refuses the server when handed another one.

usage: https_test.py PROBE [EMULATOR...]"""
import http.server
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import unittest

PROBE = None
EMULATOR = []


def openssl(folder, *args):
    subprocess.run(["openssl", *args], cwd=folder, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def make_authority(folder, name):
    openssl(folder, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
            "-nodes", "-keyout", name + ".key", "-out", name + ".pem", "-days", "2",
            "-subj", "/CN=Quillmar Wine test " + name,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")


def make_server_certificate(folder):
    with open(os.path.join(folder, "server.ext"), "w") as ext:
        ext.write("basicConstraints=critical,CA:FALSE\n"
                  "keyUsage=critical,digitalSignature,keyEncipherment\n"
                  "extendedKeyUsage=serverAuth\n"
                  "subjectAltName=DNS:localhost\n")
    openssl(folder, "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost")
    openssl(folder, "x509", "-req", "-in", "server.csr", "-CA", "right.pem", "-CAkey",
            "right.key", "-CAcreateserial", "-out", "server.pem", "-days", "2",
            "-extfile", "server.ext")


class Manifest(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b'{"version":"1.0.2"}'
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class HttpsUnderWineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="quillmar-wine-https-")
        make_authority(cls.folder, "right")
        make_authority(cls.folder, "wrong")
        make_server_certificate(cls.folder)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(cls.folder, "server.pem"),
                                os.path.join(cls.folder, "server.key"))
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Manifest)
        cls.server.socket = context.wrap_socket(cls.server.socket, server_side=True)
        cls.port = cls.server.server_address[1]
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def fetch(self, authority):
        env = {**os.environ, "WINEDEBUG": "-all"}
        for name in ("HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"):
            env.pop(name, None)
        # Wine reads the file through its Z: drive, which maps the Unix root.
        root = "Z:" + os.path.join(self.folder, authority + ".pem").replace("/", "\\")
        # Into a file, not a pipe: the Wine services that the first program of a prefix starts
        # inherit its descriptors and keep a pipe open until the wine server ends.
        with tempfile.TemporaryFile() as out:
            result = subprocess.run(
                EMULATOR + [PROBE, "https://localhost:%d/latest.json" % self.port, root],
                env=env, stdout=out, stderr=subprocess.DEVNULL, timeout=120,
                stdin=subprocess.DEVNULL)
            out.seek(0)
            return result.returncode, out.read().decode(errors="replace").strip()

    def test_the_handed_authority_is_trusted(self):
        code, out = self.fetch("right")
        self.assertEqual((code, out), (0, '200 {"version":"1.0.2"}'))

    def test_another_authority_is_refused(self):
        code, out = self.fetch("wrong")
        self.assertEqual(code, 2, out)
        self.assertTrue(out.startswith("error: error sending request for url (https://localhost:"),
                        out)


if __name__ == "__main__":
    PROBE = sys.argv[1]
    EMULATOR = sys.argv[2:]
    unittest.main(argv=[sys.argv[0], "-v"])
