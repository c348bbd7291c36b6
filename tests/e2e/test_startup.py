"""Start-up failures of the real program."""
import unittest

from harness.case import E2ECase
from harness.xwindows import ManagedWindowWatch


class ContextBuildFailure(E2ECase):
    def test_context_failure_reports_and_exits_101_without_window(self):
        with ManagedWindowWatch(self.display) as watch:
            program = self.start_program(env={"QUILLMAR_TEST_FAULT": "context"})
            self.assertEqual(program.wait(timeout=30), 101)
        stderr = program.stderr.decode("utf-8")
        report, _, fixed_line = stderr.rstrip("\n").rpartition("\n")
        # The context thread's own report comes first, naming the thread and the failing step.
        self.assertIn("'context-builder'", report)
        self.assertIn("src/context/build_context.cpp", report)
        self.assertIn('returned an error: TestFault("requested by QUILLMAR_TEST_FAULT")', report)
        self.assertEqual(fixed_line, "building the application context failed")
        self.assertTrue(stderr.endswith("\n"))
        self.assertEqual(program.stdout, b"")
        self.assertEqual(watch.seen, set(), "a window was mapped")
        self.assertEqual(self.page_server.paths(), [])
        self.assertEqual(self.update_server.paths(), [])


class LaterStartupFailures(E2ECase):
    def test_failures_after_the_context_exit_101_with_their_texts(self):
        cases = [
            # A plugin's setup fails while the application is built: no window yet.
            ("updater-setup",
             "failed to initialize plugin `updater`: updater setup failed on request", False),
            # The hook runs once the window exists, so that one may flash up before the exit.
            ("setup-hook", "Failed to setup app: error encountered during setup hook: "
                           "setup hook failed on request", None),
        ]
        for fault, text, window_expected in cases:
            with self.subTest(fault):
                self.reset_servers()
                with ManagedWindowWatch(self.display) as watch:
                    program = self.start_program(env={"QUILLMAR_TEST_FAULT": fault})
                    self.assertEqual(program.wait(timeout=60), 101)
                self.assertIn(text, program.stderr.decode("utf-8"))
                self.assertEqual(program.stdout, b"")
                if window_expected is False:
                    self.assertEqual(watch.seen, set(), "a window was mapped")
                self.assertEqual(self.update_server.paths(), [])


class MainThreadFatalStop(E2ECase):
    def test_a_fatal_stop_on_the_main_thread_exits_101_after_its_report(self):
        # The fault stops inside the start-up hook, which the event loop runs on the main thread.
        program = self.start_program(env={"QUILLMAR_TEST_FAULT": "main-thread-stop"})
        self.assertEqual(program.wait(timeout=60), 101)
        self.assertRegex(program.stderr.decode("utf-8"),
                         r"thread 'main' stopped at src/app/on_setup\.cpp:\d+:\d+:\n"
                         r"the start-up hook returned an error: "
                         r'TestFault\("requested by QUILLMAR_TEST_FAULT"\)\n')
        self.assertEqual(program.stdout, b"")
        self.assertEqual(self.update_server.paths(), [])


if __name__ == "__main__":
    unittest.main()
