#!/usr/bin/env python3
"""The update question as a real task dialog under Wine on a private X display, answered as a
user answers it: Return on its OK button gives consent, closing it through the window manager
(Alt+F4) does not.

Windows also ends a task dialog that allows cancellation on Escape, with no consent. Wine 8 does
nothing on Escape when the only button is OK, so that answer cannot be shown here and is not
checked.

usage: task_dialog_test.py PROGRAM WINE_PREFIX [EMULATOR...]"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e_wine"))
from harness import xwindows  # noqa: E402
from harness.display import Display  # noqa: E402
from wine_desktop import end_wine_server  # noqa: E402

TITLE = "更新提示"
PROGRAM = None
PREFIX = None
EMULATOR = []

# Wine draws Chinese text only through a font linked to its dialog fonts.
FONT_LINK = "DroidSansFallbackFull.ttf,Droid Sans Fallback"
FONT_LINK_KEY = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink"


def wine_env(display):
    return {**os.environ, **display.env, "WINEDEBUG": "-all"}


def link_chinese_font(display):
    for face in ("Tahoma", "MS Shell Dlg", "MS Shell Dlg 2"):
        subprocess.run(EMULATOR + ["reg", "add", FONT_LINK_KEY, "/v", face, "/t", "REG_MULTI_SZ",
                                   "/d", FONT_LINK, "/f"],
                       env=wine_env(display), check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)


class TaskDialogTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = Display()
        cls.display.start()
        cls.addClassCleanup(cls.display.stop)
        end_wine_server(PREFIX)
        cls.addClassCleanup(end_wine_server, PREFIX)
        link_chinese_font(cls.display)

    def ask(self, answer):
        probe = subprocess.Popen(EMULATOR + [PROGRAM], env=wine_env(self.display),
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 stdin=subprocess.DEVNULL)
        try:
            window = xwindows.wait_for_window(self.display, TITLE, timeout=90,
                                              alive=lambda: probe.poll() is None)
            self.assertIsNotNone(window, "no window titled %s appeared" % TITLE)
            owner = self.display.run(["xprop", "-id", str(window), "WM_TRANSIENT_FOR"],
                                     check=False)
            self.assertNotIn("window id", owner, "the dialog has an owner window")
            answer(window)
            out, err = probe.communicate(timeout=60)
        finally:
            if probe.poll() is None:
                probe.kill()
                probe.communicate()
        self.assertEqual(probe.returncode, 0, err.decode(errors="replace"))
        return out.decode()

    def test_return_on_ok_is_consent(self):
        def press_return(window):
            # A key sent to the window itself can fail with BadWindow when the dialog closes on
            # key down and leave Return held; activate it and type to the focus instead.
            xwindows.activate(self.display, window)
            self.display.run(["xdotool", "key", "Return"])
        self.assertEqual(self.ask(press_return), "consent\n")

    def test_closing_through_the_window_manager_is_no_consent(self):
        self.assertEqual(self.ask(lambda window: xwindows.close(self.display, window)),
                         "no consent\n")


if __name__ == "__main__":
    PROGRAM = sys.argv[1]
    PREFIX = sys.argv[2]
    EMULATOR = sys.argv[3:]
    unittest.main(argv=[sys.argv[0], "-v"])
