"""The self-update flow of the real program: the manifest check against the loopback update
server, the question answered with real key presses, the progress lines, the signature check
with the real minisign, and the installer launch."""
import os
import re
import tempfile
import time
import unittest

from harness import packages, pages, server, signing, xwindows
from harness.case import E2ECase
from harness.program import DIALOG_TITLE, FATAL_REPORT

DECLINED = "用户选择稍后更新\n".encode()
DONE = "下载完成\n".encode()
TASK_REPORT = re.compile(rb"thread 'worker-\d+' stopped at src/app/self_update\.cpp:\d+:\d+:\n")


def progress(counts, total) -> bytes:
    total_text = "None" if total is None else f"Some({total})"
    return "".join(f"已下载 {n} / {total_text}\n" for n in counts).encode()


class UpdateCase(E2ECase):
    package_path = "/packages/quillmar-1.0.2.bin"

    def offer(self, version: str, package: bytes, signed: bytes = None, response=None):
        """Announces `version` with a package whose signature covers `signed` (default: the
        package itself); the package answer is `response` or the package in one piece."""
        signature = signing.manifest_signature(self.settings, package if signed is None else signed)
        url = self.update_server.origin + self.package_path
        self.update_server.route("/latest.json", server.json_response(
            packages.manifest(version, url, signature)))
        self.update_server.route(self.package_path, response or server.Response(
            200, package, "application/octet-stream"))

    def start_and_answer(self, key: str, env=None):
        """Starts the program, waits for the question and answers it with a key press."""
        program, window = self.start_with_window(env)
        dialog = program.wait_for_dialog()
        self.assertIsNotNone(dialog, "the update question did not appear")
        xwindows.press_key(self.display, dialog, key)
        return program, window

    def package_requests(self) -> list:
        return self.update_server.requests(self.package_path)

    def assert_task_ended(self, program):
        """Waits for the self-update task's end: what it did not do by then it never does."""
        self.assertTrue(program.wait_for_update_task_end(), "the self-update task did not end")

    def assert_still_serving(self, program, window):
        self.assertTrue(program.is_running(), "the program ended")
        self.assertEqual(program.windows("Quillmar Ai"), [window])


class NoUpdate(UpdateCase):
    def test_no_question_and_no_output_without_a_newer_release(self):
        cases = [("204", None), ("equal", "1.0.1"), ("older", "1.0.0"),
                 ("older pre-release", "1.0.1-rc.1")]
        for name, version in cases:
            with self.subTest(name):
                self.reset_servers()
                if version is not None:
                    self.offer(version, packages.PLAIN_2500)
                program, window = self.start_with_window()
                check = self.update_server.wait_for_request("/latest.json", 20, program.is_running)
                self.assertIsNotNone(check, "no update check")
                self.assertEqual(check.headers.get("accept"), "application/json")
                self.assertTrue(check.headers.get("user-agent"), "no user agent")
                self.assert_task_ended(program)
                self.assertEqual(program.windows(DIALOG_TITLE), [])
                self.assertEqual(program.stdout, b"")
                self.assertNotIn(FATAL_REPORT, program.stderr)
                self.assertEqual(self.package_requests(), [])
                self.assert_still_serving(program, window)
                program.stop()


class CheckFailure(UpdateCase):
    def test_a_failed_check_ends_the_task_alone(self):
        cases = [
            ("500", server.status_response(500), b"Could not fetch a valid release JSON"),
            ("404", server.status_response(404), b"Could not fetch a valid release JSON"),
            ("not JSON", server.Response(200, b"<html>", "application/json"), None),
        ]
        for name, answer, text in cases:
            with self.subTest(name):
                self.reset_servers()
                self.update_server.route("/latest.json", answer)
                program, window = self.start_with_window()
                stderr = program.wait_for_stderr(FATAL_REPORT, 20)
                self.assertIn(FATAL_REPORT, stderr)
                # The report names the line and column of the place that stopped.
                self.assertRegex(stderr, TASK_REPORT)
                if text is not None:
                    self.assertIn(text, stderr)
                self.assert_task_ended(program)
                self.assertEqual(program.windows(DIALOG_TITLE), [])
                self.assertEqual(program.stdout, b"")
                self.assertEqual(self.package_requests(), [])
                self.assert_still_serving(program, window)
                program.stop()


class ClosedStandardStreams(UpdateCase):
    """Started without standard output or error, as some launchers start it: what the flow
    prints goes nowhere, and the program still works and ends as usual."""

    def assert_closes_and_exits_0(self, program, window):
        self.assert_still_serving(program, window)
        xwindows.close(self.display, window)
        self.assertEqual(program.wait(timeout=15), 0, "the window did not close the program")
        self.assertEqual(program.stdout, b"")
        self.assertNotIn(FATAL_REPORT, program.stderr)

    def test_declined_question_without_standard_output(self):
        self.offer("1.0.2", packages.PLAIN_2500)
        program, window = self.start_with_window(closed_streams=(1,))
        dialog = program.wait_for_dialog()
        self.assertIsNotNone(dialog, "the update question did not appear")
        xwindows.press_key(self.display, dialog, "Escape")
        deadline = time.monotonic() + 10
        while program.windows(DIALOG_TITLE) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(program.windows(DIALOG_TITLE), [], "the question stayed open")
        # The refusal line is written before the window goes.
        self.assert_task_ended(program)
        self.assertEqual(self.package_requests(), [])
        self.assert_closes_and_exits_0(program, window)

    def test_failed_check_without_standard_error(self):
        self.update_server.route("/latest.json", server.status_response(500))
        program, window = self.start_with_window(closed_streams=(2,))
        self.assertIsNotNone(
            self.update_server.wait_for_request("/latest.json", 20, program.is_running),
            "no update check")
        # Time for the task's fatal report to be written before the window goes. Without a
        # standard error the hook's end line cannot be seen either, so this one waits blind.
        time.sleep(2)
        self.assertEqual(program.windows(DIALOG_TITLE), [])
        self.assert_closes_and_exits_0(program, window)


class Declined(UpdateCase):
    def test_escape_declines_and_nothing_is_downloaded(self):
        self.offer("1.0.2", packages.PLAIN_2500)
        program, window = self.start_and_answer("Escape")
        self.assertEqual(program.wait_for_stdout(DECLINED, 10), DECLINED)
        self.assert_task_ended(program)
        self.assertEqual(program.stdout, DECLINED)
        self.assertNotIn(FATAL_REPORT, program.stderr)
        self.assertEqual(self.package_requests(), [])
        self.assertEqual(program.windows(DIALOG_TITLE), [])
        self.assert_still_serving(program, window)
        program.stop()
        # Nothing is remembered: the next start asks again.
        again, _ = self.start_and_answer("Escape")
        self.assertEqual(again.wait_for_stdout(DECLINED, 10), DECLINED)

    def test_page_commands_are_answered_while_the_question_is_open(self):
        self.offer("1.0.2", packages.PLAIN_2500)
        self.page_server.route("/", server.html_response(pages.heartbeat_page()))
        program, window = self.start_with_window()
        self.assertIsNotNone(program.wait_for_dialog(), "the update question did not appear")
        beats_before = len(self.page_server.reports())
        answered = self.page_server.wait_for(
            lambda rs: len([r for r in rs if r.path == "/report"]) >= beats_before + 3, 10,
            program.is_running)
        self.assertTrue(answered, "no page command was answered while the question was open")
        beat = [r for r in self.page_server.reports() if r.get("event") == "beat"][-1]
        self.assertEqual(beat["outcome"],
                         'rejected "Command plugin:dialog|confirm not allowed by ACL"')
        self.assertEqual(len(program.windows(DIALOG_TITLE)), 1, "the question closed by itself")
        xwindows.press_key(self.display, program.windows(DIALOG_TITLE)[0], "Escape")
        self.assertEqual(program.wait_for_stdout(DECLINED, 10), DECLINED)


class Download(UpdateCase):
    def accept(self, response, signed: bytes):
        self.offer("1.0.2", response.body, signed, response)
        return self.start_and_answer("Return")

    def test_progress_lines_per_chunk(self):
        # The package is no installer kind, so after the signature passes the install step
        # fails; that failure is how the test sees that the signature was accepted.
        cases = [("with Content-Length", True, 2500), ("without Content-Length", False, None)]
        for name, with_length, total in cases:
            with self.subTest(name):
                self.reset_servers()
                response = server.Response(200, packages.PLAIN_2500, "application/octet-stream",
                                           chunks=[1000, 1000, 500], content_length=with_length)
                program, window = self.accept(response, packages.PLAIN_2500)
                expected = progress([1000, 2000, 2500], total) + DONE
                self.assertEqual(program.wait_for_stdout(expected, 20), expected)
                program.wait_for_stderr(b"invalid updater binary format", 10)
                self.assertIn(b"invalid updater binary format", program.stderr)
                self.assert_task_ended(program)
                self.assertEqual(program.stdout, expected)
                request = self.package_requests()[0]
                self.assertEqual(request.headers.get("accept"), "application/octet-stream")
                self.assertTrue(request.headers.get("user-agent"), "no user agent")
                self.assert_still_serving(program, window)
                program.stop()

    def test_empty_package_prints_only_the_completion_line(self):
        response = server.Response(200, b"", "application/octet-stream", chunks=[])
        program, window = self.accept(response, b"")
        self.assertEqual(program.wait_for_stdout(DONE, 20), DONE)
        program.wait_for_stderr(b"invalid updater binary format", 10)
        self.assertIn(b"invalid updater binary format", program.stderr)
        self.assert_task_ended(program)
        self.assertEqual(program.stdout, DONE)
        self.assert_still_serving(program, window)

    def test_refused_package_request_prints_no_line(self):
        program, window = self.accept(server.status_response(404), b"")
        stderr = program.wait_for_stderr(b"Download request failed with status: 404 Not Found", 20)
        self.assertIn(FATAL_REPORT, stderr)
        self.assertIn(b"Download request failed with status: 404 Not Found", stderr)
        self.assert_task_ended(program)
        self.assertEqual(program.stdout, b"")
        self.assert_still_serving(program, window)


class Install(UpdateCase):
    def setUp(self):
        super().setUp()
        folder = tempfile.TemporaryDirectory(prefix="quillmar-e2e-installer-")
        self.addCleanup(folder.cleanup)
        self.record = os.path.join(folder.name, "installer-record")

    def installer_env(self) -> dict:
        return {"QUILLMAR_E2E_INSTALLER_RECORD": self.record}

    def wait_for_record(self, timeout: float):
        deadline = time.monotonic() + timeout
        while not os.path.exists(self.record) and time.monotonic() < deadline:
            time.sleep(0.1)
        if not os.path.exists(self.record):
            return None
        with open(self.record, encoding="utf-8") as f:
            return f.read().splitlines()

    def test_zip_installer_is_launched_and_the_client_exits_0(self):
        package = packages.installer_zip()
        self.offer("1.0.2", package)
        program, _ = self.start_and_answer("Return", self.installer_env())
        self.assertEqual(program.wait(timeout=30), 0)
        self.assertEqual(program.stdout, progress([len(package)], len(package)) + DONE)
        started = self.wait_for_record(10)
        self.assertIsNotNone(started, "the installer did not run")
        path, arguments = started[0], started[1:]
        self.assertEqual(arguments, ["/P", "/R", "/UPDATE", "/ARGS"])
        self.assertEqual(os.path.basename(path), "installer.exe")
        folder = os.path.dirname(path)
        self.assertTrue(os.path.basename(folder).startswith("Quillmar Ai-1.0.2-updater-"), folder)
        self.assertEqual(os.path.realpath(os.path.dirname(folder)),
                         os.path.realpath(program.temp_folder))

    def test_bad_signature_launches_nothing_and_writes_nothing(self):
        package = packages.installer_zip()
        self.offer("1.0.2", package, signed=package + b"tampered")
        program, window = self.start_and_answer("Return", self.installer_env())
        expected = progress([len(package)], len(package)) + DONE
        self.assertEqual(program.wait_for_stdout(expected, 20), expected)
        stderr = program.wait_for_stderr(FATAL_REPORT, 10)
        self.assertIn(FATAL_REPORT, stderr, "no fatal report for the bad signature")
        self.assertNotIn(b"invalid updater binary format", stderr)
        self.assert_task_ended(program)
        self.assertEqual(program.stdout, expected)
        self.assertIsNone(self.wait_for_record(0))
        self.assertEqual([n for n in os.listdir(program.temp_folder) if n.startswith("Quillmar")],
                         [], "the update folder was made")
        self.assert_still_serving(program, window)


class ExitDuringUpdate(UpdateCase):
    def test_closing_the_window_does_not_wait_for_the_task(self):
        stalled = server.Response(200, packages.PLAIN_2500, "application/octet-stream",
                                  chunks=[1000, 1000, 500], pause=60)
        for name, key, response in [("question open", None, None),
                                    ("download stalled", "Return", stalled)]:
            with self.subTest(name):
                self.reset_servers()
                self.offer("1.0.2", packages.PLAIN_2500, response=response)
                program, window = self.start_with_window()
                dialog = program.wait_for_dialog()
                self.assertIsNotNone(dialog, "the update question did not appear")
                if key is not None:
                    xwindows.press_key(self.display, dialog, key)
                    self.assertIsNotNone(self.update_server.wait_for_request(
                        self.package_path, 10, program.is_running), "no package request")
                xwindows.close(self.display, window)
                self.assertEqual(program.wait(timeout=15), 0)
                self.assertNotIn(DONE, program.stdout)


if __name__ == "__main__":
    unittest.main()
