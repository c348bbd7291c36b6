#!/usr/bin/env python3
"""Runs one e2e test module for ctest: exit 0 when it passed, 1 when it failed, 77 (ctest's skip)
when every one of its tests was skipped waiting for a feature."""
import sys
import unittest


def main() -> int:
    if len(sys.argv) != 2:
        print("usage: run_module.py <test module>", file=sys.stderr)
        return 2
    suite = unittest.defaultTestLoader.loadTestsFromName(sys.argv[1])
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    if not result.wasSuccessful():
        return 1
    # A class skipped in its set-up is recorded once, by a holder that is no test case and that
    # testsRun does not count.
    skipped_cases = sum(1 for test, _ in result.skipped if isinstance(test, unittest.TestCase))
    ran = result.testsRun - skipped_cases
    return 77 if result.skipped and ran == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
