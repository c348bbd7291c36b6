"""The page's updater object against the loopback update server: check, then download with its
progress channel. The background update question appears too and is left alone."""
import unittest

from harness import packages, pages, server, signing
from harness.case import E2ECase


class PageUpdater(E2ECase):
    package_path = "/packages/page-1.0.2.bin"

    def serve_release(self, version: str, package: bytes, signed: bytes):
        signature = signing.manifest_signature(self.settings, signed)
        url = self.update_server.origin + self.package_path
        self.update_server.route("/latest.json", server.json_response(
            packages.manifest(version, url, signature)))
        self.update_server.route(self.package_path,
                                 server.Response(200, package, "application/octet-stream"))

    def run_page(self):
        self.page_server.route("/", server.html_response(pages.updater_page()))
        program, _ = self.start_with_window()
        seen = self.page_server.wait_for_report(
            lambda r: r.get("event") == "updater", 60, program.is_running)
        program.stop()
        return seen

    def test_no_update_for_the_running_version(self):
        self.reset_servers()
        self.serve_release("1.0.1", packages.PLAIN_2500, packages.PLAIN_2500)
        self.assertEqual(self.run_page(), {"event": "updater", "outcome": "no update"})

    def test_download_reports_start_chunks_and_end_through_the_channel(self):
        self.reset_servers()
        self.serve_release("1.0.2", packages.PLAIN_2500, packages.PLAIN_2500)
        seen = self.run_page()
        self.assertEqual(seen["outcome"], "downloaded", seen)
        self.assertEqual((seen["version"], seen["currentVersion"]), ("1.0.2", "1.0.1"))
        events = seen["events"]
        self.assertEqual(events[0], {"event": "Started", "data": {"contentLength": 2500}})
        self.assertEqual(events[-1], {"event": "Finished"})
        chunks = [e["data"]["chunkLength"] for e in events if e["event"] == "Progress"]
        self.assertEqual(sum(chunks), 2500)

    def test_a_package_whose_signature_fails_is_refused(self):
        self.reset_servers()
        self.serve_release("1.0.2", packages.PLAIN_2500, b"something else")
        seen = self.run_page()
        self.assertEqual(seen["outcome"], "rejected", seen)
        self.assertIn("signature", seen["reason"].lower())


if __name__ == "__main__":
    unittest.main()
