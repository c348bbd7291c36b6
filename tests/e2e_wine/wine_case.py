"""The Windows program under Wine: a private display, the loopback servers of the Linux e2e
harness (on host name `localhost`, the name Windows' certificate check accepts), and programs
that are always stopped."""
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest
from dataclasses import dataclass
from typing import Optional

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from harness import processes, server, xwindows  # noqa: E402
from harness.display import Display  # noqa: E402
from harness.port_lock import PortLock  # noqa: E402
from harness.program import UpdateTaskEndWait, _Capture  # noqa: E402
from wine_desktop import end_wine_server  # noqa: E402

MAIN_TITLE = "Quillmar Ai"
DIALOG_TITLE = "更新提示"
FATAL_REPORT = b"' stopped at "


@dataclass(frozen=True)
class WineSettings:
    variant: str  # the test-hooks program, whose window has no web engine
    product: str  # the production program
    recorder: str
    fixtures: str
    page_port: int
    update_port: int
    minisign: str
    wixl: str
    wine_prefix: str
    engine_stand_in: str  # a WebView2 engine DLL of ours that records how it was called
    engine_wine_prefix: str  # where the stand-in is registered as an installed runtime

    server_certificate = property(lambda self: os.path.join(self.fixtures, "server.pem"))
    server_key = property(lambda self: os.path.join(self.fixtures, "server.key"))
    secret_key = property(lambda self: os.path.join(self.fixtures, "minisign.key"))

    @property
    def update_origin(self) -> str:
        return f"https://localhost:{self.update_port}"


def load_settings() -> WineSettings:
    path = os.environ.get("QUILLMAR_WINE_E2E_SETTINGS")
    if not path:
        raise RuntimeError("QUILLMAR_WINE_E2E_SETTINGS is not set (run through ctest)")
    with open(path, encoding="utf-8") as f:
        raw = json.load(f)
    return WineSettings(raw["variant"], raw["product"], raw["recorder"], raw["fixtures"],
                        int(raw["pagePort"]), int(raw["updatePort"]), raw["minisign"],
                        raw["wixl"], raw["winePrefix"], raw["engineStandIn"],
                        raw["engineWinePrefix"])


def windows_path(path: str) -> str:
    """The path as Windows programs under Wine see it (the Unix root is drive Z:)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class WineProgram(UpdateTaskEndWait):
    """One run of a Windows program under Wine, with its output captured byte for byte."""

    def __init__(self, settings: WineSettings, display: Display, program: str, env=None):
        self._settings = settings
        self._display = display
        self._program = program
        self._env = dict(env or {})
        self._folder = tempfile.TemporaryDirectory(prefix="quillmar-wine-run-")
        self.folder = self._folder.name
        self.installer_record = os.path.join(self.folder, "installer-record")
        self._process = None
        self._stdout = self._stderr = None

    def start(self) -> None:
        env = {k: v for k, v in os.environ.items()
               if k.upper() not in {"HTTPS_PROXY", "HTTP_PROXY", "ALL_PROXY", "NO_PROXY"}}
        env.update(self._display.env)
        env.update({"WINEPREFIX": self._settings.wine_prefix, "WINEDEBUG": "-all",
                    "HOME": os.path.join(self._settings.wine_prefix, "home"),
                    "QUILLMAR_E2E_INSTALLER_RECORD": windows_path(self.installer_record)})
        env.update(self._env)
        self._process = subprocess.Popen(
            ["wine", self._program], env=env, cwd=self.folder, stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self._stdout = _Capture(self._process.stdout, "wine-stdout")
        self._stderr = _Capture(self._process.stderr, "wine-stderr")
        self._stdout.start()
        self._stderr.start()

    def stop(self) -> None:
        if self._process is not None:
            processes.stop(self._process)
            for capture in (self._stdout, self._stderr):
                capture.join(timeout=5)
            self._process.stdout.close()
            self._process.stderr.close()
        self._folder.cleanup()

    def is_running(self) -> bool:
        return self._process is not None and self._process.poll() is None

    def wait(self, timeout: float) -> Optional[int]:
        try:
            code = self._process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None
        for capture in (self._stdout, self._stderr):
            capture.join(timeout=5)
        return code

    @property
    def returncode(self) -> Optional[int]:
        return None if self._process is None else self._process.poll()

    @property
    def stdout(self) -> bytes:
        return self._stdout.data

    @property
    def stderr(self) -> bytes:
        return self._stderr.data

    def wait_for_stdout(self, expected: bytes, timeout: float) -> bytes:
        deadline = time.monotonic() + timeout
        while (time.monotonic() < deadline and len(self.stdout) < len(expected)
               and self.is_running()):
            time.sleep(0.05)
        if not self.is_running():
            self._stdout.join(timeout=5)
        return self.stdout

    def wait_for_stderr(self, text: bytes, timeout: float) -> bytes:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and text not in self.stderr and self.is_running():
            time.sleep(0.05)
        if not self.is_running():
            self._stderr.join(timeout=5)
        return self.stderr

    def wait_for_window(self, title: str, timeout: float = 60) -> Optional[int]:
        return xwindows.wait_for_window(self._display, title, timeout, alive=self.is_running)

    def windows(self, title: str) -> list:
        return xwindows.search(self._display, title)

    def installer_command_line(self, timeout: float) -> Optional[str]:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                with open(self.installer_record, encoding="utf-8") as f:
                    return f.read()
            except FileNotFoundError:
                time.sleep(0.1)
        return None


class WineCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.settings = load_settings()
        lock = PortLock((cls.settings.page_port, cls.settings.update_port))
        lock.acquire()
        cls.addClassCleanup(lock.release)
        cls.display = Display()
        cls.display.start()
        cls.addClassCleanup(cls.display.stop)
        end_wine_server(cls.settings.wine_prefix)
        cls.addClassCleanup(end_wine_server, cls.settings.wine_prefix)
        cls.update_server = server.HttpsServer(cls.settings, cls.settings.update_port)
        cls.update_server.start()
        cls.addClassCleanup(cls.update_server.stop)

    def setUp(self):
        self.update_server.reset()
        self.update_server.route("/latest.json", server.no_content())

    def start_program(self, program: Optional[str] = None, env=None) -> WineProgram:
        run = WineProgram(self.settings, self.display, program or self.settings.variant, env)
        run.start()
        self.addCleanup(run.stop)
        self.addCleanup(self._describe_on_failure, run)
        return run

    def _describe_on_failure(self, run: WineProgram):
        outcome = getattr(self, "_outcome", None)
        result = getattr(outcome, "result", None)
        failed = result is not None and any(
            test is self for test, _ in [*result.failures, *result.errors])
        if failed:
            print(f"\n--- exit: {run.returncode}\n--- stdout: {run.stdout!r}\n--- stderr:\n"
                  f"{run.stderr.decode('utf-8', errors='replace')[-4000:]}"
                  f"\n--- update server saw: {self.update_server.paths()}", flush=True)
