"""Looking at and driving real X windows with xdotool and xprop."""
import os
import re
import subprocess
import time
from typing import Callable, Optional

from .display import Display

_REGEX_SPECIALS = re.compile(r"([\\.^$*+?()\[\]{}|])")


def exact_name(title: str) -> str:
    """An xdotool name pattern that matches exactly this title."""
    return "^" + _REGEX_SPECIALS.sub(r"\\\1", title) + "$"


def search(display: Display, title: str, only_visible: bool = True) -> list:
    args = ["xdotool", "search"]
    if only_visible:
        args.append("--onlyvisible")
    args += ["--name", exact_name(title)]
    return [int(line) for line in display.run(args, check=False).split()]


def wait_for_window(display: Display, title: str, timeout: float,
                    alive: Callable[[], bool] = lambda: True) -> Optional[int]:
    """The first visible window with exactly this title, waiting for it with
    `xdotool search --sync`; None when it does not appear in time or alive() turns false."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and alive():
        found = _search_once(display, title, deadline, alive)
        if found is not None:
            return found
        # xdotool gives up when a window it looks at vanishes (BadWindow); search again.
        time.sleep(0.1)
    return None


def _search_once(display: Display, title: str, deadline: float, alive) -> Optional[int]:
    search_process = subprocess.Popen(
        ["xdotool", "search", "--sync", "--onlyvisible", "--name", exact_name(title)],
        env={**os.environ, **display.env}, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
        stdin=subprocess.DEVNULL)
    try:
        while time.monotonic() < deadline and alive():
            try:
                out, _ = search_process.communicate(timeout=0.2)
                ids = [int(line) for line in out.split()]
                return ids[0] if ids else None
            except subprocess.TimeoutExpired:
                continue
        return None
    finally:
        if search_process.poll() is None:
            search_process.kill()
            search_process.wait()


def wm_state(display: Display, window: int) -> set:
    """The atoms of _NET_WM_STATE, e.g. {"_NET_WM_STATE_MAXIMIZED_VERT", ...}."""
    out = display.run(["xprop", "-id", str(window), "_NET_WM_STATE"], check=False)
    if "=" not in out:
        return set()
    return {atom.strip() for atom in out.split("=", 1)[1].split(",") if atom.strip()}


MAXIMIZED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}


def wait_for_state(display: Display, window: int, atoms: set, timeout: float) -> set:
    """Waits until the window's state holds every atom; returns the last state seen."""
    deadline = time.monotonic() + timeout
    state = wm_state(display, window)
    while not atoms <= state and time.monotonic() < deadline:
        time.sleep(0.1)
        state = wm_state(display, window)
    return state


def geometry(display: Display, window: int) -> dict:
    out = display.run(["xdotool", "getwindowgeometry", "--shell", str(window)])
    return {k: int(v) for k, v in (line.split("=", 1) for line in out.split()) if k != "SCREEN"}


def activate(display: Display, window: int) -> None:
    display.run(["xdotool", "windowactivate", "--sync", str(window)], timeout=10)


def press_key(display: Display, window: int, key: str) -> None:
    """Activates the window through the window manager and types key as real input (XTEST)."""
    activate(display, window)
    display.run(["xdotool", "key", "--clearmodifiers", key])


def close(display: Display, window: int) -> None:
    """Closes the window as a user does: Alt+F4, which openbox turns into WM_DELETE_WINDOW."""
    press_key(display, window, "alt+F4")


def click(display: Display, window: int, x: int, y: int) -> None:
    """A real left click at (x, y) inside the window."""
    activate(display, window)
    # No --sync: it waits for the pointer to move and hangs when it is already there.
    display.run(["xdotool", "mousemove", "--window", str(window), str(x), str(y)])
    time.sleep(0.1)
    display.run(["xdotool", "click", "1"])


def click_centre(display: Display, window: int) -> None:
    size = geometry(display, window)
    click(display, window, size["WIDTH"] // 2, size["HEIGHT"] // 2)


class ManagedWindowWatch:
    """Records every window the window manager ever lists as a client while it runs, so that
    even a window that came and went between two looks is seen."""

    def __init__(self, display: Display):
        self._display = display
        self._spy = None
        self._initial = None

    def __enter__(self):
        self._initial = self._client_ids(self._display.run(
            ["xprop", "-root", "_NET_CLIENT_LIST"], check=False))
        self._spy = subprocess.Popen(
            ["xprop", "-root", "-spy", "_NET_CLIENT_LIST"], env={**os.environ, **self._display.env},
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        return self

    def __exit__(self, *exc):
        self._spy.terminate()
        out, _ = self._spy.communicate(timeout=5)
        self.seen = set()
        for line in out.decode(errors="replace").splitlines():
            self.seen |= self._client_ids(line)
        self.seen -= self._initial

    @staticmethod
    def _client_ids(text: str) -> set:
        return {int(match, 16) for match in re.findall(r"0x[0-9a-fA-F]+", text)}
