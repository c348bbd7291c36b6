"""The production program under Wine, where no WebView2 runtime exists (no loader beside it,
none registered): the window cannot be made, so the program stops at once, before its start-up
hook, having written nothing."""
import glob
import os
import shutil
import tempfile
import unittest

from wine_case import DIALOG_TITLE, WineCase

NO_RUNTIME = (b"Failed to setup app: the Microsoft Edge WebView2 Runtime is not installed; "
              b"download and install the Evergreen WebView2 Runtime from Microsoft: "
              b"https://developer.microsoft.com/microsoft-edge/webview2/\n")


class MissingRuntime(WineCase):
    def app_folders(self) -> list:
        users = os.path.join(self.settings.wine_prefix, "drive_c", "users")
        return glob.glob(os.path.join(users, "*", "AppData", "*", "com.quillmar.app"))

    def test_no_runtime_anywhere_stops_with_exit_101(self):
        with tempfile.TemporaryDirectory(prefix="quillmar-wine-product-") as folder:
            program = os.path.join(folder, "quillmar.exe")
            shutil.copy(self.settings.product, program)
            for stale in self.app_folders():
                shutil.rmtree(stale)
            # Should the hook run after all, its update check must not leave this machine.
            run = self.start_program(program, env={"HTTPS_PROXY": "http://127.0.0.1:9"})
            self.assertEqual(run.wait(timeout=60), 101)
            self.assertEqual(run.stderr, NO_RUNTIME)
            self.assertEqual(run.stdout, b"")
            self.assertEqual(run.windows(DIALOG_TITLE), [])
            self.assertEqual(self.app_folders(), [], "the program wrote its application folder")
            self.assertEqual(sorted(os.listdir(folder)), ["quillmar.exe"])
            self.assertEqual(os.listdir(run.folder), [], "the program wrote into its folder")


if __name__ == "__main__":
    unittest.main()
