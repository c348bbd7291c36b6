"""The command road seen from the page: links the link script hands to "shell", a group that
the access table admits but no plugin serves, and keys that skip the access test."""
import os
import time
import unittest

from harness import pages, server
from harness.case import E2ECase
from harness.links import click_link, link_cases


class LinkOpening(E2ECase):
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


class CommandRoad(E2ECase):
    def test_tray_commands_pass_the_table_and_find_no_plugin(self):
        self.page_server.route("/", server.html_response(pages.invoke_page("plugin:tray|new", {})))
        program, _ = self.start_with_window()
        seen = self.page_server.wait_for_report(
            lambda r: r.get("event") == "invoke", 30, program.is_running)
        self.assertEqual(seen, {"event": "invoke", "outcome": "rejected",
                                "reason": '"plugin tray not found"'})


class FileHandleWrite(E2ECase):
    def test_bytes_written_through_a_handle_reach_the_file(self):
        data = [0, 1, 2, 127, 128, 250, 255]
        self.page_server.route(
            "/", server.html_response(pages.handle_write_page("handle-write.bin", data)))
        program, _ = self.start_with_window()
        seen = self.page_server.wait_for_report(
            lambda r: r.get("event") == "handle write", 30, program.is_running)
        self.assertEqual(seen, {"event": "handle write", "written": len(data), "back": data})
        with open(os.path.join(program.folder, "home", "handle-write.bin"), "rb") as f:
            self.assertEqual(list(f.read()), data)


class KeysWithoutPlugin(E2ECase):
    def test_a_key_without_plugin_prefix_is_not_found(self):
        # No access test applies, and the application has no commands of its own.
        self.page_server.route("/", server.html_response(pages.invoke_page("version", {})))
        program, _ = self.start_with_window()
        seen = self.page_server.wait_for_report(
            lambda r: r.get("event") == "invoke", 30, program.is_running)
        self.assertEqual(seen, {"event": "invoke", "outcome": "rejected",
                                "reason": '"Command version not found"'})


if __name__ == "__main__":
    unittest.main()
