"""The catalogue generator: the golden input gives exactly the expected C++ file, and faulty
catalogue files are refused with a message that names the fault."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, "..", "..", "..", "tools")
sys.path.insert(0, TOOLS)

from catalogues import CatalogueError, load_catalogues  # noqa: E402

GENERATOR = os.path.join(TOOLS, "generate_catalogues.py")
GOLDEN = os.path.join(HERE, "golden")


def run_generator(source, output):
    return subprocess.run([sys.executable, GENERATOR, source, output], capture_output=True,
                          text=True, check=False)


class GoldenOutput(unittest.TestCase):
    def test_golden_input_gives_the_expected_file(self):
        with tempfile.TemporaryDirectory() as folder:
            output = os.path.join(folder, "catalogue_data.cpp")
            result = run_generator(os.path.join(GOLDEN, "input"), output)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(output, encoding="utf-8") as produced, \
                    open(os.path.join(GOLDEN, "expected_catalogue_data.cpp"),
                         encoding="utf-8") as expected:
                self.assertEqual(produced.read(), expected.read())

    def test_unchanged_output_is_left_alone(self):
        with tempfile.TemporaryDirectory() as folder:
            output = os.path.join(folder, "catalogue_data.cpp")
            run_generator(os.path.join(GOLDEN, "input"), output)
            os.utime(output, (1, 1))
            result = run_generator(os.path.join(GOLDEN, "input"), output)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(os.stat(output).st_mtime, 1)
            self.assertEqual(sorted(os.listdir(folder)), ["catalogue_data.cpp"])

    def test_refused_input_writes_nothing(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "x.json"), "w", encoding="utf-8") as f:
                f.write('{"name": "x", "commands": ["a"], "colour": 1}')
            output = os.path.join(folder, "out.cpp")
            result = run_generator(folder, output)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stderr.strip(), "generate_catalogues.py: x.json: unknown colour")
            self.assertFalse(os.path.exists(output))


class LoaderFaults(unittest.TestCase):
    CASES = [
        ("unknown member", {"name": "x", "comands": []}, "x.json: unknown comands"),
        ("file named after another catalogue", {"name": "y"},
         "x.json: holds catalogue 'y'; name the file after it"),
        ("rule and written permission collide",
         {"name": "x", "commands": ["a"],
          "permissions": [{"identifier": "allow-a", "description": "d"}]},
         "x.json: permission 'allow-a' is given twice"),
        ("override of an unformed permission",
         {"name": "x", "commands": ["a"], "ruleOverrides": [{"identifier": "allow-b",
                                                             "allow": ["b"]}]},
         "x.json: ruleOverrides[0]: no rule forms 'allow-b'"),
        ("member naming nothing",
         {"name": "x", "commands": ["a"], "default": {"description": "d",
                                                      "members": ["allow-b"]}},
         "x: default names 'allow-b', which does not exist"),
        ("member of a missing catalogue",
         {"name": "x", "default": {"description": "d", "members": ["other:default"]}},
         "x: default names 'other:default', which does not exist"),
        ("permission named default",
         {"name": "x", "permissions": [{"identifier": "default", "description": "d"}]},
         "x.json: 'default' is the default set's name alone"),
        ("set and permission share a name",
         {"name": "x", "commands": ["a"],
          "sets": [{"identifier": "allow-a", "description": "d", "members": ["deny-a"]}]},
         "x.json: 'allow-a' names both a permission and a set"),
        ("unknown placeholder",
         {"name": "x", "folderFamilies": {
             "scopeKey": "path",
             "singleFolderPhrases": {"folder": "f", "complete": "c", "index": "i"},
             "scopePermissions": [{"identifier": "scope-{familly}", "description": "d",
                                   "pathsPerVariable": ["{variable}"]}],
             "sets": [], "families": [{"name": "home", "variables": ["$HOME"]}]}},
         "x.json: folderFamilies.families[0]: unknown placeholder {familly}"),
        ("family of several folders without phrases",
         {"name": "x", "folderFamilies": {
             "scopeKey": "path",
             "singleFolderPhrases": {"folder": "f", "complete": "c", "index": "i"},
             "scopePermissions": [], "sets": [],
             "families": [{"name": "app", "variables": ["$A", "$B"]}]}},
         "x.json: folderFamilies.families[0]: a family of several folders needs its phrases"),
    ]

    def load(self, text):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "x.json"), "w", encoding="utf-8") as f:
                f.write(text)
            return load_catalogues(folder)

    def test_faulty_catalogues_are_refused(self):
        for name, data, message in self.CASES:
            with self.subTest(name):
                with self.assertRaises(CatalogueError) as caught:
                    self.load(json.dumps(data))
                self.assertEqual(str(caught.exception), message)

    def test_repeated_keys_and_non_numbers_are_refused(self):
        for text, message in [
            ('{"name": "x", "name": "x"}', "key 'name' repeats"),
            ('{"name": "x", "scopeSchema": {"minimum": NaN}}',
             "NaN is not a JSON number this data may hold"),
        ]:
            with self.subTest(text):
                with self.assertRaises(CatalogueError) as caught:
                    self.load(text)
                self.assertEqual(str(caught.exception), message)


class ProjectCatalogues(unittest.TestCase):
    """What the access-table generator reads from the project's own data."""

    def test_sizes_and_member_forms(self):
        catalogues = load_catalogues(os.path.join(HERE, "..", "..", "..", "config",
                                                  "permissions"))
        self.assertEqual(list(catalogues)[:2], ["core", "core:app"])
        self.assertEqual(sum(len(c.permissions) for c in catalogues.values()), 461)
        self.assertEqual(sum(len(c.sets) for c in catalogues.values()), 151)
        opener = catalogues["opener"].permissions["allow-default-urls"]
        self.assertEqual(opener.scope_allow, ({"url": "mailto:*"}, {"url": "tel:*"},
                                              {"url": "http://*"}, {"url": "https://*"}))
        self.assertEqual(catalogues["core"].default_set.members[0], "core:path:default")


if __name__ == "__main__":
    unittest.main()
