"""A scriptable HTTPS server on 127.0.0.1 that records every request it receives.

Routes map a path (without query) to a Response or to a callable taking the Request and
returning one. "/report" is always answered 204 and recorded, so a page can tell the test what
it saw by fetching "/report?json=...".
"""
import http.server
import json
import ssl
import sys
import threading
import time
import urllib.parse
from dataclasses import dataclass, field
from typing import Callable, Optional, Union


@dataclass
class Response:
    status: int = 200
    body: bytes = b""
    content_type: Optional[str] = None
    headers: list = field(default_factory=list)
    # Sizes in which the body is sent, each written and flushed on its own with a pause between,
    # so the client receives them as separate reads. None sends the body in one write.
    chunks: Optional[list] = None
    # False sends no Content-Length: the body goes out in the chunked transfer coding instead.
    content_length: bool = True
    pause: float = 0.3


def json_response(value, status: int = 200) -> Response:
    return Response(status, json.dumps(value).encode(), "application/json")


def html_response(text: str) -> Response:
    return Response(200, text.encode("utf-8"), "text/html; charset=utf-8")


def no_content() -> Response:
    return Response(204)


def status_response(status: int) -> Response:
    return Response(status, http.HTTPStatus(status).phrase.encode(), "text/plain")


@dataclass(frozen=True)
class Request:
    method: str
    path: str
    query: dict
    headers: dict
    body: bytes

    def report(self):
        """The JSON value a page sent to /report, or None."""
        raw = self.query.get("json")
        return json.loads(raw) if raw is not None else None


Route = Union[Response, Callable[[Request], Response]]


class HttpsServer:
    def __init__(self, settings, port: int):
        self._port = port
        self._context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self._context.load_cert_chain(settings.server_certificate, settings.server_key)
        self._routes = {}
        self._requests = []
        self._errors = []
        self._changed = threading.Condition()
        self._server = None
        self._thread = None

    @property
    def origin(self) -> str:
        return f"https://127.0.0.1:{self._port}"

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self) -> None:
        handler = _make_handler(self)
        self._server = _Server(("127.0.0.1", self._port), handler, self)
        self._server.socket = self._context.wrap_socket(
            self._server.socket, server_side=True, do_handshake_on_connect=False)
        self._thread = threading.Thread(target=self._server.serve_forever,
                                        name=f"https-{self._port}", daemon=True)
        self._thread.start()

    def stop(self) -> None:
        if self._server:
            self._server.shutdown()
            self._server.server_close()
            self._thread.join()
            self._server = None

    def reset(self) -> None:
        with self._changed:
            self._routes.clear()
            self._requests.clear()
            self._errors.clear()

    def route(self, path: str, response: Route) -> None:
        with self._changed:
            self._routes[path] = response

    def requests(self, path: Optional[str] = None) -> list:
        with self._changed:
            return [r for r in self._requests if path is None or r.path == path]

    def paths(self) -> list:
        return [r.path for r in self.requests()]

    def reports(self) -> list:
        return [r.report() for r in self.requests("/report")]

    def errors(self) -> list:
        """Connection-level failures (TLS refused by the client, broken pipes) as texts."""
        with self._changed:
            return list(self._errors)

    def wait_for(self, predicate: Callable[[list], object], timeout: float,
                 alive: Callable[[], bool] = lambda: True):
        """Waits until predicate(requests so far) is truthy and returns its value; None when the
        time runs out or alive() turns false."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                value = predicate(list(self._requests))
                remaining = deadline - time.monotonic()
                if value or remaining <= 0 or not alive():
                    return value or None
                self._changed.wait(min(remaining, 0.2))

    def wait_for_request(self, path: str, timeout: float, alive=lambda: True):
        found = self.wait_for(lambda rs: [r for r in rs if r.path == path], timeout, alive)
        return found[0] if found else None

    def wait_for_report(self, match: Callable[[object], bool], timeout: float,
                        alive=lambda: True):
        def find(requests):
            for r in requests:
                if r.path == "/report" and match(r.report()):
                    return [r.report()]
            return None
        found = self.wait_for(find, timeout, alive)
        return found[0] if found else None

    # Called from the handler threads.
    def _record(self, request: Request) -> Optional[Route]:
        with self._changed:
            self._requests.append(request)
            self._changed.notify_all()
            return self._routes.get(request.path)

    def _record_error(self, text: str) -> None:
        with self._changed:
            self._errors.append(text)
            self._changed.notify_all()


class _Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, handler, owner):
        self.owner = owner
        super().__init__(address, handler)

    def handle_error(self, request, client_address):
        self.owner._record_error(repr(sys.exc_info()[1]))


def _make_handler(owner: HttpsServer):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            self._answer()

        def do_POST(self):
            self._answer()

        def _answer(self):
            parts = urllib.parse.urlsplit(self.path)
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length else b""
            request = Request(self.command, parts.path,
                              dict(urllib.parse.parse_qsl(parts.query, keep_blank_values=True)),
                              {k.lower(): v for k, v in self.headers.items()}, body)
            route = owner._record(request)
            if request.path == "/report":
                response = no_content()
            elif route is None:
                response = status_response(404)
            else:
                response = route(request) if callable(route) else route
            self._send(response)

        def _send(self, response: Response):
            self.send_response(response.status)
            if response.content_type:
                self.send_header("Content-Type", response.content_type)
            self.send_header("Cache-Control", "no-store")
            for name, value in response.headers:
                self.send_header(name, value)
            if response.content_length:
                self.send_header("Content-Length", str(len(response.body)))
            else:
                self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.wfile.flush()
            if self.command == "HEAD" or response.status in (204, 304):
                return
            chunks = response.chunks if response.chunks is not None else [len(response.body)]
            if sum(chunks) != len(response.body):
                raise ValueError("chunk sizes do not add up to the body length")
            offset = 0
            for size in chunks:
                if response.chunks is not None:
                    time.sleep(response.pause)
                self._write(response.body[offset:offset + size], response.content_length)
                offset += size
            if not response.content_length:
                self.wfile.write(b"0\r\n\r\n")

        def _write(self, data: bytes, with_length: bool):
            if not data:
                return
            if not with_length:
                data = b"%x\r\n" % len(data) + data + b"\r\n"
            self.wfile.write(data)
            self.wfile.flush()

    return Handler
