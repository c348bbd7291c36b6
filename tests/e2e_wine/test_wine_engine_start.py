"""The production program under Wine with no WebView2Loader.dll beside it, finding a WebView2
runtime the way it finds one on Windows: a stand-in engine DLL of ours, put where an installed
runtime lies and registered as one (per user, per machine, in a fixed folder), records how it
was called and fails. The program must name that failure, end with 101, and never reach its
start-up hook (whose update check would go through the proxy this test listens as)."""
import dataclasses
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import unittest

from wine_case import DIALOG_TITLE, MAIN_TITLE, WineCase, windows_path
from wine_desktop import end_wine_server

CLIENT_STATE = r"Software\Microsoft\EdgeUpdate\ClientState"
STABLE = "{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
BETA = "{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}"
ENGINE = os.path.join("EBWebView", "x64", "EmbeddedBrowserWebView.dll")
HANDLER_FAILED = (b"Failed to setup app: the WebView2 environment could not be created: "
                  b"CreateWebViewEnvironmentWithOptionsInternal failed (0x80004005)\n")
NOT_INSTALLED = (b"Failed to setup app: the Microsoft Edge WebView2 Runtime is not installed; "
                 b"download and install the Evergreen WebView2 Runtime from Microsoft: "
                 b"https://developer.microsoft.com/microsoft-edge/webview2/\n")


class ProxyWatch:
    """A loopback listener named as the HTTPS proxy: any connection means the program began its
    update check, which only the start-up hook starts."""

    def __init__(self):
        self._socket = socket.socket()
        self._socket.bind(("127.0.0.1", 0))
        self._socket.listen()
        self._socket.settimeout(0.2)
        self.connections = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    @property
    def address(self) -> str:
        return f"http://127.0.0.1:{self._socket.getsockname()[1]}"

    def _serve(self):
        while not self._stop.is_set():
            try:
                connection, _ = self._socket.accept()
            except socket.timeout:
                continue
            self.connections += 1
            connection.close()

    def close(self):
        self._stop.set()
        self._thread.join(timeout=5)
        self._socket.close()


class EngineStart(WineCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.settings = dataclasses.replace(cls.settings,
                                           wine_prefix=cls.settings.engine_wine_prefix)
        end_wine_server(cls.settings.wine_prefix)
        cls.addClassCleanup(end_wine_server, cls.settings.wine_prefix)

    def setUp(self):
        super().setUp()
        self.fresh_case()

    def fresh_case(self):
        """A program folder of its own, nothing registered, a new proxy listener."""
        self.folder = tempfile.mkdtemp(prefix="quillmar-wine-engine-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.program = os.path.join(self.folder, "program", "quillmar.exe")
        os.makedirs(os.path.dirname(self.program))
        shutil.copy(self.settings.product, self.program)
        self.record = os.path.join(self.folder, "record")
        self.proxy = ProxyWatch()
        self.addCleanup(self.proxy.close)
        for view in ("/reg:32", "/reg:64"):
            for root in ("HKCU", "HKLM"):
                self.reg("delete", rf"{root}\Software\Microsoft\EdgeUpdate", "/f", view,
                         check=False)

    def reg(self, *args, check=True):
        env = {**os.environ, **self.display.env, "WINEPREFIX": self.settings.wine_prefix,
               "WINEDEBUG": "-all", "HOME": os.path.join(self.settings.wine_prefix, "home")}
        subprocess.run(["wine", "reg", *args], env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60,
                       check=check)

    def runtime(self, version: str, where: str = "installed") -> str:
        """A runtime's version folder holding the stand-in engine; its Windows path."""
        folder = os.path.join(self.folder, where, "EdgeWebView", "Application", version)
        os.makedirs(os.path.dirname(os.path.join(folder, ENGINE)))
        shutil.copy(self.settings.engine_stand_in, os.path.join(folder, ENGINE))
        return windows_path(folder)

    def register(self, root: str, channel: str, folder: str, view: str = "/reg:32"):
        self.reg("add", rf"{root}\{CLIENT_STATE}\{channel}", "/v", "EBWebView", "/t", "REG_SZ",
                 "/d", folder, "/f", view)

    def run_program(self, env=None, gate=None):
        env = {"QUILLMAR_ENGINE_RECORD": windows_path(self.record),
               "HTTPS_PROXY": self.proxy.address, **(env or {})}
        if gate:
            env["QUILLMAR_ENGINE_GATE"] = windows_path(gate)
        return self.start_program(self.program, env=env)

    def recorded(self) -> dict:
        with open(self.record, encoding="utf-8") as f:
            return dict(line.split("\t", 1) for line in f.read().splitlines())

    def assert_called(self, engine_folder: str, runtime_kind: str, fixed_variable: str = ""):
        called = self.recorded()
        self.assertEqual(called.pop("engine").lower(),
                         (engine_folder + "\\" + ENGINE.replace("/", "\\")).lower())
        user_data = called.pop("user_data_folder")
        self.assertRegex(user_data, r"^C:\\users\\[^\\]+\\AppData\\Local\\com\.quillmar\.app"
                                    r"\\EBWebView$")
        self.assertEqual(called, {"use_custom_loader": "true", "runtime_kind": runtime_kind,
                                  "options": "null", "handler": "set",
                                  "fixed_folder_variable": fixed_variable})

    def assert_failed_before_the_hook(self, run, stderr: bytes):
        self.assertEqual(run.wait(timeout=60), 101)
        self.assertEqual(run.stderr, stderr)
        self.assertEqual(run.stdout, b"")
        self.assertEqual(self.proxy.connections, 0, "the start-up hook ran")
        self.assertEqual(run.windows(DIALOG_TITLE), [])

    def test_per_user_runtime_the_window_waits_for_its_engine(self):
        folder = self.runtime("120.0.2210.91")
        self.register("HKCU", STABLE, folder)
        gate = os.path.join(self.folder, "answer-now")
        run = self.run_program(gate=gate)
        self.assertIsNotNone(run.wait_for_window(MAIN_TITLE), "the main window did not appear")
        deadline = time.monotonic() + 60
        while not os.path.exists(self.record) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assert_called(folder, "0")
        # The engine has not answered yet: a hook run now would start the update check at once.
        time.sleep(3)
        self.assertTrue(run.is_running())
        self.assertEqual(self.proxy.connections, 0, "the start-up hook ran before the engine")
        self.assertEqual(run.windows(DIALOG_TITLE), [])
        open(gate, "w").close()
        self.assert_failed_before_the_hook(run, HANDLER_FAILED)

    def test_installed_runtimes_are_found_where_the_runtime_installer_puts_them(self):
        cases = [
            ("per machine, in the 32-bit view", lambda: self.register(
                "HKLM", STABLE, self.runtime("120.0.2210.91"))),
            ("a per-user runtime older than 86.0.616.0 is skipped", lambda: (
                self.register("HKCU", STABLE, self.runtime("86.0.615.99", "old")),
                self.register("HKLM", STABLE, self.runtime("120.0.2210.91")))),
            ("the stable channel before a preview one", lambda: (
                self.register("HKCU", BETA, self.runtime("121.0.2277.4", "beta")),
                self.register("HKLM", STABLE, self.runtime("120.0.2210.91")))),
        ]
        for name, install in cases:
            with self.subTest(name):
                self.fresh_case()
                install()
                run = self.run_program()
                self.assert_failed_before_the_hook(run, HANDLER_FAILED)
                self.assert_called(windows_path(os.path.join(
                    self.folder, "installed", "EdgeWebView", "Application", "120.0.2210.91")), "0")

    def test_a_fixed_folder_named_by_the_environment_comes_before_installed_runtimes(self):
        self.register("HKCU", STABLE, self.runtime("120.0.2210.91"))
        fixed = os.path.join(os.path.dirname(self.program), "runtime")
        os.makedirs(os.path.dirname(os.path.join(fixed, ENGINE)))
        shutil.copy(self.settings.engine_stand_in, os.path.join(fixed, ENGINE))
        # Relative to the program's folder, and handed to the engine as given.
        run = self.run_program(env={"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER": "runtime"})
        self.assert_failed_before_the_hook(run, HANDLER_FAILED)
        self.assert_called(windows_path(fixed), "1", fixed_variable="runtime")

    def test_an_engine_that_refuses_at_once_is_named_with_its_code(self):
        self.register("HKCU", STABLE, self.runtime("120.0.2210.91"))
        run = self.run_program(env={"QUILLMAR_ENGINE_RETURN": "80070005"})
        self.assert_failed_before_the_hook(
            run, b"Failed to setup app: the WebView2 environment could not be created: "
                 b"CreateWebViewEnvironmentWithOptionsInternal failed (0x80070005)\n")

    def test_a_runtime_registered_only_in_the_64_bit_view_is_not_one(self):
        self.register("HKLM", STABLE, self.runtime("120.0.2210.91"), view="/reg:64")
        run = self.run_program()
        self.assert_failed_before_the_hook(run, NOT_INSTALLED)
        self.assertFalse(os.path.exists(self.record), "the engine was called")


if __name__ == "__main__":
    unittest.main()
