#!/usr/bin/env python3
"""A variant configuration changes the origin, the update endpoint and the key, and nothing else
of the generated program data."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../..")
GENERATOR = os.path.join(SOURCE, "tools/generate_config.py")
PRODUCTION = os.path.join(SOURCE, "config/app.json")


def generate(config_path, out_dir):
    out = os.path.join(out_dir, os.path.basename(config_path) + ".cpp")
    subprocess.run([sys.executable, GENERATOR, config_path, out], check=True)
    with open(out, encoding="utf-8") as f:
        return f.read().splitlines()


def production_config():
    with open(PRODUCTION, encoding="utf-8") as f:
        return json.load(f)


def write_variant(config, out_dir):
    variant = os.path.join(out_dir, "variant.json")
    with open(variant, "w", encoding="utf-8") as f:
        json.dump(config, f)
    return variant


class VariantConfiguration(unittest.TestCase):
    def test_only_origin_endpoint_and_key_differ(self):
        config = production_config()
        config["app"]["windows"][0]["url"] = "https://staging.quillmar.test/"
        config["app"]["security"]["remoteOrigin"] = "https://staging.quillmar.test"
        config["plugins"]["updater"]["endpoints"] = ["https://staging.quillmar.test/latest.json"]
        config["plugins"]["updater"]["pubkey"] = "A" * 152
        with tempfile.TemporaryDirectory() as tmp:
            base = generate(PRODUCTION, tmp)
            changed = generate(write_variant(config, tmp), tmp)
        self.assertEqual(len(base), len(changed))
        differing = [(a, b) for a, b in zip(base, changed) if a != b]
        self.assertEqual(len(differing), 4, differing)
        for _, line in differing:
            self.assertTrue("staging.quillmar.test" in line or "A" * 152 in line, line)

    def test_extra_root_certificate_is_embedded(self):
        config = production_config()
        pem = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"
        config["variant"]["extraRootCertificate"] = "root.pem"
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "root.pem"), "w", encoding="ascii") as f:
                f.write(pem)
            lines = generate(write_variant(config, tmp), tmp)
        root = [l for l in lines if l.startswith("std::string_view extra_root_certificate()")]
        self.assertEqual(len(root), 1)
        self.assertIn("BEGIN CERTIFICATE", root[0])
        self.assertIn(str(len(pem)), root[0])

    def test_only_a_test_hooks_variant_honours_test_faults(self):
        config = production_config()
        config["variant"]["testHooks"] = True
        with tempfile.TemporaryDirectory() as tmp:
            production = generate(PRODUCTION, tmp)
            hooked = generate(write_variant(config, tmp), tmp)
        self.assertIn("bool test_hooks() { return false; }", production)
        self.assertIn("bool test_hooks() { return true; }", hooked)

    def test_keys_without_effect_are_refused_by_name(self):
        def set_at(path, value):
            def change(config):
                *parents, last = path.split(".")
                section = config
                for key in parents:
                    section = section.setdefault(key, {})
                section[last] = value
            return change

        cases = [
            (set_at("app.windows", [{"colour": "red"}]), "unknown window fields: ['colour']"),
            (set_at("app.security.headers", {"X-Frame-Options": "DENY"}),
             "unknown configuration key app.security.headers"),
            (set_at("app.security.capabilities", []),
             "unknown configuration key app.security.capabilities"),
            (set_at("app.security.dangerousRemoteAccess", True),
             "unknown configuration key app.security.dangerousRemoteAccess"),
            (set_at("bundel", {}), "unknown configuration key bundel"),
            (set_at("variant.testHook", True), "unknown configuration key variant.testHook"),
            (set_at("app.security.csp", "default-src 'self'"),
             "app.security.csp must be null: the program applies no content-security policy"),
            (set_at("app.security.devCsp", "default-src 'self'"), "app.security.devCsp must be null"),
            (set_at("app.security.freezePrototype", True),
             "app.security.freezePrototype must be false"),
            (set_at("app.security.assetProtocol.enable", True),
             "app.security.assetProtocol.enable must be false"),
            (set_at("app.security.assetProtocol.scope", ["$APPDATA/**"]),
             "app.security.assetProtocol.scope must be []"),
            (set_at("app.trayIcon", {"iconPath": "icons/32x32.png"}), "app.trayIcon must be null"),
        ]
        for change, message in cases:
            with self.subTest(message):
                config = production_config()
                change(config)
                with tempfile.TemporaryDirectory() as tmp:
                    variant = write_variant(config, tmp)
                    out = os.path.join(tmp, "o.cpp")
                    result = subprocess.run([sys.executable, GENERATOR, variant, out],
                                            capture_output=True, text=True)
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertIn(message, result.stderr)
                    self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
