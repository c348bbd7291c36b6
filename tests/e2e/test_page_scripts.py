"""The link and dialog page scripts and the command road, seen from a page in the real engine."""
import time
import unittest
from dataclasses import dataclass
from typing import Optional

from harness import pages, server, xwindows
from harness.case import E2ECase


@dataclass(frozen=True)
class LinkCase:
    name: str
    href: Optional[str]  # None: the image sits in no anchor
    target: Optional[str]
    intercepted: bool
    opened: Optional[str] = None  # the address handed to the default application


def link_cases(origin: str) -> list:
    return [
        LinkCase("https-blank", f"{origin}/landing/https-blank", "_blank", True,
                 f"{origin}/landing/https-blank"),
        # The tested address is the resolved one, so a relative link counts as https.
        LinkCase("relative-blank", "/landing/relative-blank", "_blank", True,
                 f"{origin}/landing/relative-blank"),
        LinkCase("mailto-blank", "mailto:someone@example.com", "_blank", True,
                 "mailto:someone@example.com"),
        LinkCase("https-self", f"{origin}/landing/https-self", "_self", False),
        LinkCase("ftp-blank", "ftp://127.0.0.1:47445/landing", "_blank", False),
        LinkCase("file-blank", "file:///tmp/quillmar-e2e-landing", "_blank", False),
        LinkCase("no-anchor", None, None, False),
    ]


def click_link(test: E2ECase, case: LinkCase):
    """Starts the program on a page holding the case's link, clicks it for real and returns
    (program, main window, what the page saw, windows mapped after the click)."""
    test.page_server.route("/", server.html_response(
        pages.link_page(case.name, case.href, case.target)))
    program, window = test.start_with_window()
    ready = test.page_server.wait_for_report(
        lambda r: r.get("event") == "ready", 30, program.is_running)
    test.assertIsNotNone(ready, "the link page did not load")
    with xwindows.ManagedWindowWatch(test.display) as watch:
        xwindows.click_centre(test.display, window)
        click = test.page_server.wait_for_report(
            lambda r: r.get("event") == "click", 10, program.is_running)
        time.sleep(1.5)  # time for a navigation or a new window, should the click cause one
    test.assertIsNotNone(click, "the click did not reach the page")
    return program, click, watch.seen - {window}


class LinkScript(E2ECase):
    requires = ("window",)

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


class LinkOpening(E2ECase):
    requires = ("window", "access table")

    def test_intercepted_links_open_in_the_default_application(self):
        for case in link_cases(self.settings.page_origin):
            if not case.intercepted:
                continue
            with self.subTest(case.name):
                self.reset_servers()
                program, _, _ = click_link(self, case)
                deadline = time.monotonic() + 10
                while not program.opened_links() and time.monotonic() < deadline:
                    time.sleep(0.1)
                self.assertEqual(program.opened_links(), [case.opened])
                program.stop()


class DialogScript(E2ECase):
    requires = ("window",)

    def test_alert_returns_at_once_and_confirm_is_refused(self):
        self.page_server.route("/", server.html_response(pages.dialog_script_page()))
        with xwindows.ManagedWindowWatch(self.display) as watch:
            program, window = self.start_with_window()
            seen = self.page_server.wait_for_report(
                lambda r: r.get("event") == "dialogs", 30, program.is_running)
            time.sleep(1)
        self.assertIsNotNone(seen, "the page did not report")
        self.assertEqual(seen["alertResult"], "undefined")
        self.assertEqual(seen["alertWithoutArgument"], "threw")
        self.assertTrue(seen["confirmIsPromise"])
        self.assertEqual(seen["confirm"], "rejected")
        self.assertEqual(seen["reason"], '"Command plugin:dialog|confirm not allowed by ACL"')
        self.assertEqual(watch.seen, {window}, "alert or confirm showed a window")


class CommandRoad(E2ECase):
    requires = ("window", "access table")

    def test_tray_commands_pass_the_table_and_find_no_plugin(self):
        self.page_server.route("/", server.html_response(pages.invoke_page("plugin:tray|new", {})))
        program, _ = self.start_with_window()
        seen = self.page_server.wait_for_report(
            lambda r: r.get("event") == "invoke", 30, program.is_running)
        self.assertEqual(seen, {"event": "invoke", "outcome": "rejected",
                                "reason": '"plugin tray not found"'})


if __name__ == "__main__":
    unittest.main()
