"""The self-update flow of the Windows program under Wine, in the test-hooks variant whose window
has no web engine: the manifest from a loopback HTTPS server, the task dialog answered with real
key presses, the package signed by the real minisign, and the installer started through the
Windows shell (a recorder program of ours stands in for it, or msiexec for a real package)."""
import glob
import os
import re
import subprocess
import tempfile
import time
import unittest
import uuid

from wine_case import DIALOG_TITLE, FATAL_REPORT, MAIN_TITLE, WineCase

from harness import packages, server, signing, xwindows

DECLINED = "用户选择稍后更新\n".encode()
DONE = "下载完成\n".encode()
PACKAGE_PATH = "/packages/quillmar-1.0.2"

_WXS = """<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Quillmar Wine e2e" Language="1033" Version="1.0.2"
           Manufacturer="Quillmar" UpgradeCode="{upgrade}">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"/>
    <Media Id="1" Cabinet="package.cab" EmbedCab="yes"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFilesFolder">
        <Directory Id="INSTALLDIR" Name="QuillmarWineE2E">
          <Component Id="Marker" Guid="{component}">
            <File Id="MarkerFile" Name="{marker}" Source="marker.txt" KeyPath="yes"/>
          </Component>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="Main" Level="1"><ComponentRef Id="Marker"/></Feature>
  </Product>
</Wix>
"""


def assert_progress_then_done(case, stdout: bytes, size: int):
    """Every line is a progress line with a growing count and the announced size, the last
    count being the size, then the completion line, and nothing else."""
    text = stdout.decode("utf-8")
    case.assertTrue(text.endswith("\n"), stdout)
    *lines, last = text[:-1].split("\n")
    case.assertEqual(last, "下载完成", stdout)
    counts = []
    for line in lines:
        match = re.fullmatch(r"已下载 ([1-9][0-9]*) / Some\(([0-9]+)\)", line)
        case.assertIsNotNone(match, f"not a progress line: {line!r}")
        case.assertEqual(int(match.group(2)), size)
        counts.append(int(match.group(1)))
    case.assertTrue(counts, "no progress line")
    case.assertEqual(counts, sorted(set(counts)))
    case.assertEqual(counts[-1], size)


class UpdateCase(WineCase):
    def offer(self, package: bytes, signed: bytes = None):
        signature = signing.manifest_signature(self.settings, package if signed is None else signed)
        url = self.settings.update_origin + PACKAGE_PATH
        self.update_server.route("/latest.json", server.json_response(
            packages.manifest("1.0.2", url, signature)))
        self.update_server.route(PACKAGE_PATH, server.Response(
            200, package, "application/octet-stream"))

    def start_and_answer(self, answer):
        run = self.start_program()
        window = run.wait_for_window(MAIN_TITLE)
        self.assertIsNotNone(window, "the main window did not appear")
        dialog = run.wait_for_window(DIALOG_TITLE)
        self.assertIsNotNone(dialog, "the update question did not appear")
        answer(dialog)
        return run, window

    def assert_task_ended(self, run):
        self.assertTrue(run.wait_for_update_task_end(), "the self-update task did not end")

    def accept(self, dialog):
        # Wine's task dialog ends on key down; --clearmodifiers keeps no key held.
        xwindows.press_key(self.display, dialog, "Return")

    def decline(self, dialog):
        # Closed through the window manager (Alt+F4). Windows also ends it on Escape; Wine
        # does not when OK is the only button, so Escape is not tried here.
        xwindows.close(self.display, dialog)

    def recorder(self) -> bytes:
        with open(self.settings.recorder, "rb") as f:
            return f.read()

    def updater_folders(self) -> set:
        users = os.path.join(self.settings.wine_prefix, "drive_c", "users")
        return set(glob.glob(os.path.join(users, "*", "AppData", "Local", "Temp",
                                          "Quillmar Ai-1.0.2-updater-*")))


class Declined(UpdateCase):
    def test_closing_the_question_declines_and_the_program_goes_on(self):
        self.offer(self.recorder())
        run, window = self.start_and_answer(self.decline)
        self.assertEqual(run.wait_for_stdout(DECLINED, 20), DECLINED)
        # The window of the configuration: maximized at start.
        self.assertTrue(xwindows.MAXIMIZED <= xwindows.wm_state(self.display, window))
        self.assert_task_ended(run)
        self.assertEqual(run.stdout, DECLINED)
        self.assertEqual(self.update_server.requests(PACKAGE_PATH), [])
        self.assertTrue(run.is_running(), "the program ended")
        xwindows.close(self.display, window)
        self.assertEqual(run.wait(timeout=30), 0)
        self.assertIsNone(run.installer_command_line(0))


class Install(UpdateCase):
    def test_executable_installer_is_started_with_the_nsis_arguments(self):
        package = self.recorder()
        self.offer(package)
        run, _ = self.start_and_answer(self.accept)
        self.assertEqual(run.wait(timeout=120), 0)
        assert_progress_then_done(self, run.stdout, len(package))
        request = self.update_server.requests(PACKAGE_PATH)[0]
        self.assertEqual(request.headers.get("accept"), "application/octet-stream")
        started = run.installer_command_line(30)
        self.assertIsNotNone(started, "the installer did not run")
        self.assertRegex(started, r'^"?[A-Z]:\\.*\\Quillmar Ai-1\.0\.2-updater-[^\\]+\\'
                                  r'Quillmar Ai-1\.0\.2-installer\.exe"? /P /R /UPDATE /ARGS\n$')

    def test_zip_package_starts_the_installer_it_holds(self):
        package = packages.zip_package({"README.txt": (b"Quillmar Ai 1.0.2\n", 0o644),
                                        "setup.exe": (self.recorder(), 0o755)})
        self.offer(package)
        run, _ = self.start_and_answer(self.accept)
        self.assertEqual(run.wait(timeout=120), 0)
        assert_progress_then_done(self, run.stdout, len(package))
        started = run.installer_command_line(30)
        self.assertIsNotNone(started, "the installer did not run")
        self.assertRegex(started, r'^"?[A-Z]:\\.*\\Quillmar Ai-1\.0\.2-updater-[^\\]+\\'
                                  r'setup\.exe"? /P /R /UPDATE /ARGS\n$')

    def test_windows_installer_package_is_installed_by_msiexec(self):
        marker = f"installed-{uuid.uuid4().hex}.txt"
        with tempfile.TemporaryDirectory(prefix="quillmar-wine-msi-") as folder:
            with open(os.path.join(folder, "marker.txt"), "w", encoding="ascii") as f:
                f.write("Quillmar Ai 1.0.2\n")
            with open(os.path.join(folder, "package.wxs"), "w", encoding="utf-8") as f:
                f.write(_WXS.format(upgrade=uuid.uuid4(), component=uuid.uuid4(), marker=marker))
            subprocess.run([self.settings.wixl, "-o", "package.msi", "package.wxs"], cwd=folder,
                           check=True, capture_output=True, stdin=subprocess.DEVNULL)
            with open(os.path.join(folder, "package.msi"), "rb") as f:
                package = f.read()
        self.offer(package)
        run, _ = self.start_and_answer(self.accept)
        self.assertEqual(run.wait(timeout=120), 0)
        assert_progress_then_done(self, run.stdout, len(package))
        drive = os.path.join(self.settings.wine_prefix, "drive_c")
        pattern = os.path.join(drive, "Program Files*", "QuillmarWineE2E", marker)
        deadline = time.monotonic() + 90
        while not glob.glob(pattern) and time.monotonic() < deadline:
            time.sleep(0.5)
        self.assertTrue(glob.glob(pattern), "msiexec did not install the package's file")


class BadSignature(UpdateCase):
    def test_a_bad_signature_starts_nothing(self):
        package = self.recorder()
        self.offer(package, signed=package + b"tampered")
        before = self.updater_folders()
        run, window = self.start_and_answer(self.accept)
        stderr = run.wait_for_stderr(FATAL_REPORT, 60)
        self.assertIn(FATAL_REPORT, stderr, "no fatal report for the bad signature")
        self.assert_task_ended(run)
        assert_progress_then_done(self, run.stdout, len(package))
        self.assertIsNone(run.installer_command_line(0))
        self.assertEqual(self.updater_folders(), before, "the update folder was made")
        self.assertTrue(run.is_running(), "the program ended")
        self.assertEqual(run.windows(MAIN_TITLE), [window])


if __name__ == "__main__":
    unittest.main()
