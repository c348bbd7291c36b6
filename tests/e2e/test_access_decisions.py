"""Access decisions seen from a page of the web-application origin in the window "main", through
the real bridge: what the table admits reaches its plugin, the rest is refused with its text."""
import unittest

from harness import pages, server
from harness.case import E2ECase


def refused(command: str) -> dict:
    return {"command": command, "outcome": "rejected",
            "reason": f"Command {command} not allowed by ACL"}


class DecisionsFromTheServicePage(E2ECase):

    def answers_for(self, calls):
        self.reset_servers()
        self.page_server.route("/", server.html_response(pages.invoke_many_page(calls)))
        program, _ = self.start_with_window()
        seen = self.page_server.wait_for_report(
            lambda r: r.get("event") == "answers", 30, program.is_running)
        self.assertTrue(program.is_running(), "a page command ended the program")
        program.stop()
        return seen["answers"]

    def test_admitted_refused_and_not_found(self):
        calls = [
            ["plugin:window|title", {"label": "main"}],
            ["plugin:window|set_title", {"label": "main", "value": "x"}],
            ["plugin:fs|stat", {"path": "/etc/hostname"}],
            ["plugin:process|exit", {"code": 3}],
            ["plugin:process|restart", {}],
            ["plugin:shell|execute", {"program": "sh", "args": []}],
            ["plugin:dialog|message", {"message": "x"}],
            ["plugin:Window|title", {}],
            ["plugin:window|title ", {}],
            ["plugin:opener|open_url", {"url": "https://example.com"}],
            ["plugin:fs|scope-app-index", {}],
        ]
        answers = self.answers_for(calls)
        self.assertEqual(answers[0], {"command": "plugin:window|title", "outcome": "resolved",
                                      "value": "Quillmar Ai"})
        for command in ("plugin:window|set_title", "plugin:fs|stat", "plugin:process|exit",
                        "plugin:process|restart", "plugin:shell|execute", "plugin:dialog|message",
                        "plugin:Window|title", "plugin:window|title "):
            with self.subTest(command):
                self.assertIn(refused(command), answers)
        self.assertIn({"command": "plugin:opener|open_url", "outcome": "rejected",
                       "reason": "plugin opener not found"}, answers)
        self.assertIn({"command": "plugin:fs|scope-app-index", "outcome": "rejected",
                       "reason": "Command scope-app-index not found"}, answers)


class ScriptObjects(E2ECase):

    def test_objects_stay_and_answer_as_the_table_says(self):
        self.reset_servers()
        self.page_server.route("/", server.html_response(pages.script_objects_page()))
        program, _ = self.start_with_window()
        seen = self.page_server.wait_for_report(
            lambda r: r.get("event") == "script objects", 30, program.is_running)
        self.assertTrue(program.is_running())
        program.stop()
        self.assertTrue(seen["unchanged"], seen)
        self.assertEqual(seen["stat"], "Command plugin:fs|stat not allowed by ACL")
        self.assertEqual(seen["exit"], "Command plugin:process|exit not allowed by ACL")
        self.assertEqual(seen["version"], "1.0.1")
        # Admitted, then refused by the fs global scope: the path is outside every base folder.
        self.assertIn("forbidden path", seen["exists"])


if __name__ == "__main__":
    unittest.main()
