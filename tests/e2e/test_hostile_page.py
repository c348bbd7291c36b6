"""What a hostile page can send to the bridge through the real engine: every request ends in an
answer and the program stays up."""
import unittest

from harness import pages, server
from harness.case import E2ECase

NOT_FROM_THE_BRIDGE = ("the request body could not be read: the request was not sent by the "
                       "page bridge")
LIMIT = 268435456


def peak_memory_kib(pid: int) -> int:
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM line")


class HostileRequests(E2ECase):
    def run_page(self, page: str, event: str, timeout: float = 60):
        self.page_server.route("/", server.html_response(page))
        program, _ = self.start_with_window()
        seen = self.page_server.wait_for_report(
            lambda r: r.get("event") == event, timeout, program.is_running)
        self.assertTrue(program.is_running(), "the page's requests ended the program")
        self.assertIsNotNone(seen, "the page did not report")
        return program, seen

    def test_blob_and_form_data_bodies_are_answered_from_page_and_frame(self):
        _, seen = self.run_page(pages.hostile_bodies_page(), "hostile bodies")
        for name in pages.HOSTILE_BODIES:
            with self.subTest(name):
                # The page's own fetch is admitted, then refused for its body; the frame is
                # refused by the access test first.
                self.assertEqual(seen["page"][name],
                                 {"status": 400, "text": f'"{NOT_FROM_THE_BRIDGE}"'})
                self.assertEqual(seen["frame"][name], {
                    "status": 400, "text": '"Command plugin:app|name not allowed by ACL"'})

    def test_a_payload_nested_too_deep_is_refused(self):
        _, seen = self.run_page(pages.deep_event_page(1000, 100_000), "deep event")
        self.assertEqual(seen, {"event": "deep event", "delivered": False,
                                "sent": "the request body is nested deeper than 256 levels",
                                "fetched": f'"{NOT_FROM_THE_BRIDGE}"'})

    def test_oversized_bodies_are_refused_before_they_are_read(self):
        count, size = 4, 300 * 1024 * 1024
        program, seen = self.run_page(pages.oversized_bodies_page(count, size), "oversized", 120)
        self.assertEqual(seen["answers"],
                         [f"the request body is larger than {LIMIT} bytes"] * count)
        # The engine hands each body over in a copy of its own; the host reads none of them.
        peak_mib = peak_memory_kib(program.pid) // 1024
        print(f"\npeak resident memory with {count} bodies of {size >> 20} MiB: {peak_mib} MiB")
        self.assertLess(peak_mib, (count * size >> 20) + 256)


if __name__ == "__main__":
    unittest.main()
