"""The link and dialog page scripts, seen from a page in the real engine."""
import time
import unittest

from harness import pages, server, xwindows
from harness.case import E2ECase
from harness.links import click_link, link_cases


class LinkScript(E2ECase):
    def test_clicks_on_images_in_links(self):
        for case in link_cases(self.settings.page_origin):
            with self.subTest(case.name):
                self.reset_servers()
                program, click, new_windows = click_link(self, case)
                self.assertEqual(click["prevented"], case.intercepted)
                landing = f"/landing/{case.name}"
                if case.name == "https-self":
                    self.assertIsNotNone(
                        self.page_server.wait_for_request(landing, 10, program.is_running),
                        "the _self link did not navigate")
                if case.intercepted:
                    self.assertEqual(self.page_server.requests(landing), [],
                                     "an intercepted link navigated")
                    self.assertEqual(new_windows, set(), "an intercepted link opened a window")
                self.assertTrue(program.is_running())
                program.stop()


class DialogScript(E2ECase):
    def test_alert_returns_at_once_and_confirm_is_refused(self):
        self.page_server.route("/", server.html_response(pages.dialog_script_page()))
        with xwindows.ManagedWindowWatch(self.display) as watch:
            program, window = self.start_with_window()
            seen = self.page_server.wait_for_report(
                lambda r: r.get("event") == "dialogs", 30, program.is_running)
            # Time for a window alert's command might open: alert drops that command's answer,
            # so neither the page nor the program shows when it was handled.
            time.sleep(1)
        self.assertIsNotNone(seen, "the page did not report")
        self.assertEqual(seen["alertResult"], "undefined")
        self.assertEqual(seen["alertWithoutArgument"], "threw")
        self.assertTrue(seen["confirmIsPromise"])
        self.assertEqual(seen["confirm"], "rejected")
        self.assertEqual(seen["reason"], '"Command plugin:dialog|confirm not allowed by ACL"')
        self.assertEqual(watch.seen, {window}, "alert or confirm showed a window")


if __name__ == "__main__":
    unittest.main()
