"""Feature probes: whether the program on hand already does something a group of tests needs.
A probe runs the real program once per test process; its answer is kept for the other groups.
A probe skips only on the exact sign of the missing piece, so a broken feature fails its tests
instead of hiding behind a skip.

- "shell open": the "shell" plugin answers "plugin:shell|open" (while it is missing the answer
  is "Command open not found").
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


def _probe_shell_open(case):
    case.reset_servers()
    # An address the policy refuses, so a present command answers without opening anything.
    page = pages.invoke_page("plugin:shell|open", {"path": "ftp://127.0.0.1/"})
    case.page_server.route("/", server.html_response(page))
    with Program(case.settings, case.display) as program:
        seen = case.page_server.wait_for_report(
            lambda r: r.get("event") == "invoke", 30, program.is_running)
    if seen is not None and seen.get("reason") == '"Command open not found"':
        return False, "plugin:shell|open answers \"Command open not found\""
    return True, ""


_PROBES = {"shell open": _probe_shell_open}
