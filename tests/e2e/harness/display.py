"""A private X display: Xvfb (unix socket only, with its own cookie) and openbox, so that
maximizing, focus and window activation behave as on a desktop."""
import os
import secrets
import shutil
import subprocess
import tempfile
import time

from . import processes


class DisplayError(RuntimeError):
    pass


def _display_in_use(number: int) -> bool:
    return (os.path.exists(f"/tmp/.X{number}-lock")
            or os.path.exists(f"/tmp/.X11-unix/X{number}"))


class Display:
    def __init__(self, width: int = 1920, height: int = 1080):
        self.width = width
        self.height = height
        self.number = None
        self._folder = None
        self._xvfb = None
        self._window_manager = None

    @property
    def env(self) -> dict:
        return {"DISPLAY": f":{self.number}",
                "XAUTHORITY": os.path.join(self._folder, "Xauthority")}

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self) -> None:
        self._folder = tempfile.mkdtemp(prefix="quillmar-e2e-display-")
        try:
            self._start_xvfb()
            self._start_window_manager()
        except BaseException:
            self.stop()
            raise

    def stop(self) -> None:
        processes.stop(self._window_manager)
        self._window_manager = None
        processes.stop(self._xvfb)
        self._xvfb = None
        if self._folder:
            shutil.rmtree(self._folder, ignore_errors=True)
            self._folder = None

    def run(self, args, timeout: float = 10, check: bool = True) -> str:
        """Runs an X client (xdotool, xprop) on this display and returns its standard output."""
        result = subprocess.run(args, env={**os.environ, **self.env}, capture_output=True,
                                timeout=timeout, check=False, stdin=subprocess.DEVNULL)
        if check and result.returncode != 0:
            raise DisplayError(f"{args} failed ({result.returncode}): "
                               f"{result.stderr.decode(errors='replace')}")
        return result.stdout.decode("utf-8", errors="replace")

    def _start_xvfb(self) -> None:
        cookie = secrets.token_hex(16)
        authority = os.path.join(self._folder, "Xauthority")
        for number in range(60, 200):
            if _display_in_use(number):
                continue
            subprocess.run(["xauth", "-f", authority, "add", f":{number}", ".", cookie],
                           check=True, capture_output=True)
            log = open(os.path.join(self._folder, f"xvfb-{number}.log"), "wb")
            xvfb = subprocess.Popen(
                ["Xvfb", f":{number}", "-nolisten", "tcp", "-auth", authority, "-screen", "0",
                 f"{self.width}x{self.height}x24", "-noreset"],
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
            log.close()
            if self._wait_for_socket(xvfb, number):
                self._xvfb = xvfb
                self.number = number
                return
            processes.stop(xvfb)  # another server took the number first; try the next one
        raise DisplayError("no free X display number between 60 and 199")

    @staticmethod
    def _wait_for_socket(xvfb, number: int, timeout: float = 10) -> bool:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if xvfb.poll() is not None:
                return False
            if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                return True
            time.sleep(0.05)
        return False

    def _start_window_manager(self) -> None:
        home = os.path.join(self._folder, "home")
        os.makedirs(home)
        log = open(os.path.join(self._folder, "openbox.log"), "wb")
        self._window_manager = subprocess.Popen(
            ["openbox", "--sm-disable"], env={**os.environ, **self.env, "HOME": home},
            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self._window_manager.poll() is not None:
                break
            # The manager announces itself on the root window once it manages windows.
            if "window id #" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                         check=False):
                return
            time.sleep(0.05)
        raise DisplayError("openbox did not start on :%d" % self.number)
