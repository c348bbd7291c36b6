"""Feature probes: whether the program on hand already does something a group of tests needs.
A probe runs the real program once per test process; its answer is kept for the other groups.

- "window": the program opens its main window and loads the page from the web-application origin.
- "access table": the resolved access table is in, seen through a command it admits whose plugin
  is not registered ("plugin:opener|open_url" answers "plugin opener not found").
- "self-update": the start-up hook runs the update check (the update server sees the manifest
  request).
"""
import unittest

from . import pages, server
from .program import Program

_answers = {}


def require(name: str, case) -> None:
    """Raises unittest.SkipTest unless the feature is there; case is an E2ECase class."""
    if name not in _answers:
        _answers[name] = _PROBES[name](case)
    present, reason = _answers[name]
    if not present:
        raise unittest.SkipTest(f"waiting for {name}: {reason}")


def _started(case, page: str):
    case.reset_servers()
    case.page_server.route("/", server.html_response(page))
    return Program(case.settings, case.display)


def _probe_window(case):
    with _started(case, pages.loaded_page()) as program:
        if program.wait_for_window(timeout=30) is None:
            code = program.returncode
            return False, ("no window titled 'Quillmar Ai'" +
                           (f"; the program ended with {code}" if code is not None else ""))
        if case.page_server.wait_for_request("/", 30, program.is_running) is None:
            return False, "the window did not load the page"
        return True, ""


def _probe_access_table(case):
    require("window", case)
    page = pages.invoke_page("plugin:opener|open_url", {"url": "https://127.0.0.1/"})
    with _started(case, page) as program:
        seen = case.page_server.wait_for_report(
            lambda r: r.get("event") == "invoke", 30, program.is_running)
        if seen and seen.get("reason") == '"plugin opener not found"':
            return True, ""
        return False, f"plugin:opener|open_url answered {seen}"


def _probe_self_update(case):
    require("window", case)
    with _started(case, pages.loaded_page()) as program:
        case.update_server.route("/latest.json", server.no_content())
        if program.wait_for_window(timeout=30) is None:
            return False, "no window"
        if case.update_server.wait_for_request("/latest.json", 20, program.is_running) is None:
            return False, "no update check reached the update server"
        return True, ""


_PROBES = {"window": _probe_window, "access table": _probe_access_table,
           "self-update": _probe_self_update}
