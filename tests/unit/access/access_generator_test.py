#!/usr/bin/env python3
"""The grant generator resolves capabilities permission by permission, never merging entries, and
refuses data it cannot represent with a message naming the place."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../..")
GENERATOR = os.path.join(SOURCE, "tools/generate_access_table.py")
sys.path.insert(0, os.path.join(SOURCE, "tools"))
sys.dont_write_bytecode = True

import generate_access_table  # noqa: E402
from catalogues import load_catalogues  # noqa: E402

CATALOGUES = {
    "core": {"name": "core", "default": {"description": "All groups.",
                                         "members": ["core:app:default"]}},
    "core:app": {"name": "core:app", "commands": ["name", "version"],
                 "default": {"description": "App.", "members": ["allow-version", "allow-name"]}},
    "files": {
        "name": "files", "commands": ["read", "write"],
        "default": {"description": "Files.", "members": ["allow-read"]},
        "permissions": [
            {"identifier": "scope-home", "description": "Home.",
             "scopeAllow": [{"path": "$HOME"}, {"path": "$HOME/*"}]},
            {"identifier": "scoped-write", "description": "Both.", "allow": ["write"],
             "scopeAllow": [{"path": "$HOME"}]},
        ],
        "sets": [{"identifier": "home-write", "description": "Write home.",
                  "members": ["allow-write", "scope-home"]},
                 {"identifier": "loop-a", "description": "A.", "members": ["loop-b"]},
                 {"identifier": "loop-b", "description": "B.", "members": ["loop-a"]}],
    },
}


class Fixture:
    def __init__(self, tmp):
        self.tmp = tmp
        self.permissions = os.path.join(tmp, "permissions")
        os.mkdir(self.permissions)
        for name, data in CATALOGUES.items():
            with open(os.path.join(self.permissions, name.replace(":", "-") + ".json"), "w",
                      encoding="utf-8") as f:
                json.dump(data, f)

    def capability(self, name, contexts, windows, permissions):
        path = os.path.join(self.tmp, name + ".json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump({"identifier": name, "windows": windows, "webviews": [],
                       "contexts": contexts, "permissions": permissions}, f)
        return path

    def resolve(self, *capabilities):
        grants = generate_access_table.Grants()
        catalogues = load_catalogues(self.permissions)
        for path in capabilities:
            with open(path, encoding="utf-8") as f:
                grants.add_capability(catalogues, json.load(f), os.path.basename(path))
        return grants

    def run(self, *capabilities):
        out = os.path.join(self.tmp, "grants.cpp")
        done = subprocess.run([sys.executable, "-B", GENERATOR, self.permissions, out, *capabilities],
                              capture_output=True, text=True)
        return done, out


LOCAL_MAIN = ("local", ("main",), ())
REMOTE_MAIN = ("remote", ("main",), ())


class Resolution(unittest.TestCase):
    def test_sets_expand_in_order_and_entries_are_never_merged(self):
        with tempfile.TemporaryDirectory() as tmp:
            fixture = Fixture(tmp)
            main = fixture.capability("main", ["local", "remote"], ["main"],
                                      ["core:default", "files:home-write", "files:allow-write",
                                       "files:home-write"])
            windowless = fixture.capability("windowless", ["local"], [], ["core:app:allow-name"])
            grants = fixture.resolve(main, windowless)
        self.assertEqual(sorted(grants.allowed), ["plugin:app|name", "plugin:app|version",
                                                  "plugin:files|write"])
        self.assertEqual(grants.allowed["plugin:app|name"],
                         [LOCAL_MAIN, REMOTE_MAIN, ("local", (), ())])
        self.assertEqual(grants.allowed["plugin:files|write"], [LOCAL_MAIN, REMOTE_MAIN] * 3)
        self.assertEqual(grants.denied, {})
        self.assertEqual(grants.scopes["files"]["allow"],
                         [("path", "$HOME"), ("path", "$HOME/*")] * 2)

    def test_output_names_each_list_once_and_is_rewritten_only_when_changed(self):
        with tempfile.TemporaryDirectory() as tmp:
            fixture = Fixture(tmp)
            main = fixture.capability("main", ["local", "remote"], ["main"], ["core:default"])
            done, out = fixture.run(main)
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(out, encoding="utf-8") as f:
                text = f.read()
            self.assertEqual(text.count('{"main", 4}'), 1)
            self.assertEqual(text.count("constexpr EntryData"), 1)
            os.utime(out, (1, 1))
            done, _ = fixture.run(main)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(os.stat(out).st_mtime, 1)

    def test_refusals(self):
        cases = [
            ("unknown permission", ["files:allow-delete"],
             "files:allow-delete: no such permission or set"),
            ("unknown catalogue", ["nothing:default"], "no catalogue named 'nothing'"),
            ("bare identifier", ["default"], "must name its catalogue"),
            ("set cycle", ["files:loop-a"], "permission set cycle"),
            ("commands with a scope", ["files:scoped-write"], "would need a command scope"),
        ]
        with tempfile.TemporaryDirectory() as tmp:
            fixture = Fixture(tmp)
            for name, permissions, message in cases:
                with self.subTest(name):
                    capability = fixture.capability(name.replace(" ", "-"), ["local"], ["main"],
                                                    permissions)
                    done, out = fixture.run(capability)
                    self.assertEqual(done.returncode, 1)
                    self.assertIn(message, done.stderr)
                    self.assertFalse(os.path.exists(out))

    def test_contexts_must_be_local_or_remote(self):
        with tempfile.TemporaryDirectory() as tmp:
            fixture = Fixture(tmp)
            capability = fixture.capability("odd", ["remote", "https://x.test"], ["main"], [])
            done, _ = fixture.run(capability)
        self.assertEqual(done.returncode, 1)
        self.assertIn("contexts must be a non-empty list of local/remote", done.stderr)


if __name__ == "__main__":
    unittest.main()
