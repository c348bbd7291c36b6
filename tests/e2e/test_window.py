"""The main window on a real display: title, maximized state and the page it loads."""
import unittest

from harness import pages, server, xwindows
from harness.case import E2ECase
from harness.program import MAIN_TITLE


class MainWindow(E2ECase):
    def test_window_is_titled_maximized_and_loads_the_origin_root(self):
        with xwindows.ManagedWindowWatch(self.display) as watch:
            program, window = self.start_with_window()
            state = xwindows.wait_for_state(self.display, window, xwindows.MAXIMIZED, 10)
            loaded = self.page_server.wait_for_report(
                lambda r: r.get("event") == "loaded", 30, program.is_running)
        self.assertEqual(program.windows(MAIN_TITLE), [window])
        self.assertEqual(watch.seen, {window}, "exactly one window is mapped")
        self.assertLessEqual(xwindows.MAXIMIZED, state)
        self.assertNotIn("_NET_WM_STATE_FULLSCREEN", state)
        self.assertNotIn("_NET_WM_STATE_ABOVE", state)
        size = xwindows.geometry(self.display, window)
        self.assertEqual(size["WIDTH"], self.display.width)
        self.assertIsNotNone(loaded, "the page did not report that it loaded")
        self.assertEqual(loaded["url"], self.settings.page_origin + "/")
        self.assertEqual(self.page_server.requests("/")[0].method, "GET")
        self.assertTrue(program.is_running())

    def test_the_page_opens_no_inspector_when_developer_tools_are_off(self):
        self.page_server.route("/", server.html_response(pages.devtools_toggle_page()))
        with xwindows.ManagedWindowWatch(self.display) as watch:
            program, window = self.start_with_window()
            seen = self.page_server.wait_for_report(
                lambda r: r.get("event") == "devtools", 30, program.is_running)
        self.assertIsNotNone(seen, "the page did not report")
        self.assertIsNone(seen["answer"])
        # An inspector shows either in a window of its own or docked, taking the page's room.
        self.assertEqual(watch.seen, {window})
        self.assertEqual(seen["after"], seen["before"])


if __name__ == "__main__":
    unittest.main()
