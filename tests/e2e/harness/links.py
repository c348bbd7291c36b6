"""Pages with one link over the whole window, clicked with the real pointer."""
import time
from dataclasses import dataclass
from typing import Optional

from . import pages, server, xwindows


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


def click_link(test, case: LinkCase):
    """Starts the program on a page holding the case's link, clicks it for real and returns
    (program, what the page saw, the other windows mapped after the click)."""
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
