#!/usr/bin/env python3
"""Runs a GoogleTest program whose cases make windows: under Wine on a private X display, in the
desktop prefix, with that prefix's wine server started for this display and ended afterwards.
Exits with the program's code.

usage: windowed_test.py PROGRAM WINE_PREFIX [EMULATOR...]"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e_wine"))
from harness.display import Display  # noqa: E402
from wine_desktop import end_wine_server  # noqa: E402


def main() -> int:
    program, prefix, emulator = sys.argv[1], sys.argv[2], sys.argv[3:]
    with Display() as display:
        end_wine_server(prefix)
        try:
            run = subprocess.run(emulator + [program],
                                 env={**os.environ, **display.env, "WINEDEBUG": "-all"},
                                 stdin=subprocess.DEVNULL, timeout=300, check=False)
        finally:
            end_wine_server(prefix)
    return run.returncode


if __name__ == "__main__":
    sys.exit(main())
