"""The base of every e2e test class: a private display and both loopback servers for the class,
clean routes and records for each test, and programs that are always stopped."""
import unittest

from . import features, pages, server, settings
from .display import Display
from .port_lock import PortLock
from .program import Program


class E2ECase(unittest.TestCase):
    # Features (see features.py) without which the class's tests are skipped.
    requires = ()

    @classmethod
    def setUpClass(cls):
        cls.settings = settings.load()
        lock = PortLock((cls.settings.page_port, cls.settings.update_port))
        lock.acquire()
        cls.addClassCleanup(lock.release)
        cls.display = Display()
        cls.display.start()
        cls.addClassCleanup(cls.display.stop)
        cls.page_server = server.HttpsServer(cls.settings, cls.settings.page_port)
        cls.page_server.start()
        cls.addClassCleanup(cls.page_server.stop)
        cls.update_server = server.HttpsServer(cls.settings, cls.settings.update_port)
        cls.update_server.start()
        cls.addClassCleanup(cls.update_server.stop)
        for feature in cls.requires:
            features.require(feature, cls)

    @classmethod
    def reset_servers(cls):
        cls.page_server.reset()
        cls.update_server.reset()
        cls.page_server.route("/", server.html_response(pages.loaded_page()))
        cls.update_server.route("/latest.json", server.no_content())

    def setUp(self):
        self.reset_servers()

    def start_program(self, env=None, args=(), closed_streams=()) -> Program:
        program = Program(self.settings, self.display, env, args, closed_streams)
        program.start()
        self.addCleanup(program.stop)
        self.addCleanup(self._describe_on_failure, program)
        return program

    def start_with_window(self, env=None, closed_streams=()) -> tuple:
        """Starts the program and waits for its main window; returns (program, window id)."""
        program = self.start_program(env, closed_streams=closed_streams)
        window = program.wait_for_window()
        self.assertIsNotNone(window, "the main window did not appear")
        return program, window

    def _failed(self) -> bool:
        result = getattr(getattr(self, "_outcome", None), "result", None)
        if result is None:
            return False
        for test, _ in [*result.failures, *result.errors]:
            if test is self or getattr(test, "test_case", None) is self:
                return True
        return False

    def _describe_on_failure(self, program):
        # Shown only for a failed test: what the program printed and what the servers saw.
        if not self._failed():
            return
        print(f"\n--- program exit: {program.returncode}"
              f"\n--- stdout: {program.stdout!r}\n--- stderr:\n"
              f"{program.stderr.decode('utf-8', errors='replace')[-4000:]}"
              f"\n--- page server saw: {self.page_server.paths()}"
              f"\n--- update server saw: {self.update_server.paths()}", flush=True)
