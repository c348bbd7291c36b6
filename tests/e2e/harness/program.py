"""Runs the real e2e program on a private display with a clean, private environment."""
import os
import subprocess
import tempfile
import threading
import time
from typing import Optional

from . import processes, xwindows
from .display import Display

MAIN_TITLE = "Quillmar Ai"
# Every fatal-error report begins "thread '<name>' stopped at <place>:"; the engine and the
# toolkit may print warnings of their own, so tests look for reports, not for silence.
FATAL_REPORT = b"' stopped at "
DIALOG_TITLE = "更新提示"
# A test hook (README): the program says on standard error when its self-update task has ended,
# after any report the task printed.
UPDATE_TASK_ENDED = b"test hook: the self-update task ended\n"

# The program's HTTP client honours these; the tests talk to loopback directly.
_DROPPED_VARIABLES = {"HTTPS_PROXY", "HTTP_PROXY", "ALL_PROXY", "NO_PROXY", "https_proxy",
                      "http_proxy", "all_proxy", "no_proxy", "WAYLAND_DISPLAY",
                      "QUILLMAR_TEST_FAULT", "DISPLAY", "XAUTHORITY"}

_OPENER_SCRIPT = """#!/bin/sh
printf '%s\\n' "$1" >> "{record}"
"""

_OPENER_DESKTOP = """[Desktop Entry]
Type=Application
Name=Quillmar e2e link recorder
Exec={script} %u
NoDisplay=true
MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;
"""


class _Capture(threading.Thread):
    """Reads one output stream of the program into bytes, exactly as written."""

    def __init__(self, stream, name: str):
        super().__init__(name=name, daemon=True)
        self._stream = stream
        self._data = bytearray()
        self._lock = threading.Lock()

    def run(self):
        while True:
            chunk = self._stream.read1(65536)
            if not chunk:
                return
            with self._lock:
                self._data += chunk

    @property
    def data(self) -> bytes:
        with self._lock:
            return bytes(self._data)


class UpdateTaskEndWait:
    """For a program run that has wait_for_stderr: waiting for the self-update task's end, after
    which the task shows, prints and starts nothing more."""

    def wait_for_update_task_end(self, timeout: float = 60) -> bool:
        return UPDATE_TASK_ENDED in self.wait_for_stderr(UPDATE_TASK_ENDED, timeout)


class Program(UpdateTaskEndWait):
    """One run of quillmar_e2e. Its home, XDG folders and temporary folder are private to the
    run; links it opens through the desktop's default handler are recorded instead of opened."""

    def __init__(self, settings, display: Display, env: Optional[dict] = None, args=(),
                 closed_streams=()):
        self._settings = settings
        self._display = display
        self._extra_env = dict(env or {})
        self._args = list(args)
        # Standard descriptors (1, 2) the program starts without, as some launchers start it.
        self._closed_streams = tuple(closed_streams)
        self._folder = tempfile.TemporaryDirectory(prefix="quillmar-e2e-run-")
        self.folder = self._folder.name
        self.temp_folder = os.path.join(self.folder, "tmp")
        self.opened_links_file = os.path.join(self.folder, "opened-links")
        self._process = None
        self._stdout = None
        self._stderr = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    # Life cycle.

    def start(self) -> None:
        command = [self._settings.program, *self._args]
        if self._closed_streams:
            # The shell closes them and then becomes the program, so its pid is the program's.
            closing = " ".join(f"{fd}>&-" for fd in self._closed_streams)
            command = ["/bin/sh", "-c", f'exec "$@" {closing}', "sh", *command]
        self._process = subprocess.Popen(
            command, env=self._environment(),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            cwd=self.folder)
        self._stdout = _Capture(self._process.stdout, "program-stdout")
        self._stderr = _Capture(self._process.stderr, "program-stderr")
        self._stdout.start()
        self._stderr.start()

    def stop(self) -> None:
        if self._process is not None:
            processes.stop(self._process)
            self._join_captures()
            self._process.stdout.close()
            self._process.stderr.close()
        self._folder.cleanup()

    def is_running(self) -> bool:
        return self._process is not None and self._process.poll() is None

    def wait(self, timeout: float) -> Optional[int]:
        """The exit code, or None if the program is still running after timeout seconds."""
        try:
            code = self._process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None
        self._join_captures()
        return code

    @property
    def pid(self) -> int:
        return self._process.pid

    @property
    def returncode(self) -> Optional[int]:
        return self._process.poll()

    # Output.

    @property
    def stdout(self) -> bytes:
        return self._stdout.data

    @property
    def stderr(self) -> bytes:
        return self._stderr.data

    def wait_for_stdout(self, expected: bytes, timeout: float) -> bytes:
        """Waits until standard output holds at least `expected` (or the program ends) and
        returns what it holds then."""
        return self._wait_for_output(self._stdout, lambda d: len(d) >= len(expected), timeout)

    def wait_for_stderr(self, text: bytes, timeout: float) -> bytes:
        return self._wait_for_output(self._stderr, lambda d: text in d, timeout)

    def _wait_for_output(self, capture, done, timeout: float) -> bytes:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and not done(capture.data) and self.is_running():
            time.sleep(0.05)
        if not self.is_running():
            self._join_captures()
        return capture.data

    def _join_captures(self) -> None:
        for capture in (self._stdout, self._stderr):
            if capture is not None:
                capture.join(timeout=5)

    # Windows.

    def wait_for_window(self, title: str = MAIN_TITLE, timeout: float = 30) -> Optional[int]:
        return xwindows.wait_for_window(self._display, title, timeout, alive=self.is_running)

    def wait_for_dialog(self, timeout: float = 20) -> Optional[int]:
        return self.wait_for_window(DIALOG_TITLE, timeout)

    def windows(self, title: str) -> list:
        return xwindows.search(self._display, title)

    def opened_links(self) -> list:
        try:
            with open(self.opened_links_file, encoding="utf-8") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    # Environment.

    def _environment(self) -> dict:
        env = {k: v for k, v in os.environ.items() if k not in _DROPPED_VARIABLES}
        home = os.path.join(self.folder, "home")
        xdg = {name: os.path.join(self.folder, folder) for name, folder in (
            ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
            ("XDG_CACHE_HOME", "cache"), ("XDG_STATE_HOME", "state"),
            ("XDG_RUNTIME_DIR", "runtime"))}
        for folder in (home, self.temp_folder, *xdg.values()):
            os.makedirs(folder, mode=0o700, exist_ok=True)
        self._install_link_recorder(xdg["XDG_DATA_HOME"], xdg["XDG_CONFIG_HOME"])
        env.update(self._display.env)
        env.update(xdg)
        env.update({"HOME": home, "TMPDIR": self.temp_folder, "GDK_BACKEND": "x11",
                    "NO_AT_BRIDGE": "1", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        env.update(self._extra_env)
        return env

    def _install_link_recorder(self, data_home: str, config_home: str) -> None:
        """Makes a recording script the desktop's default handler of web, mail and telephone
        links, so a link the program opens lands in opened_links() instead of a browser."""
        applications = os.path.join(data_home, "applications")
        os.makedirs(applications, exist_ok=True)
        script = os.path.join(self.folder, "record-link")
        with open(script, "w", encoding="utf-8") as f:
            f.write(_OPENER_SCRIPT.format(record=self.opened_links_file))
        os.chmod(script, 0o755)
        desktop_id = "quillmar-e2e-links.desktop"
        with open(os.path.join(applications, desktop_id), "w", encoding="utf-8") as f:
            f.write(_OPENER_DESKTOP.format(script=script))
        with open(os.path.join(config_home, "mimeapps.list"), "w", encoding="utf-8") as f:
            f.write("[Default Applications]\n")
            for scheme in ("http", "https", "mailto", "tel"):
                f.write(f"x-scheme-handler/{scheme}={desktop_id}\n")
