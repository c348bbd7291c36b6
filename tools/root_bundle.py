#!/usr/bin/env python3
"""Joins root certificates into the one PEM bundle the HTTP client trusts.

usage: root_bundle.py <folder or file> <output.pem>
A folder gives its *.crt files in name order (the ca-certificates package's Mozilla folder); a
file is taken whole. Each certificate ends with a line break, so none runs into the next.
"""
import glob
import os
import sys

from generated_output import write_if_changed


def certificate_files(source: str) -> list:
    if os.path.isdir(source):
        return sorted(glob.glob(os.path.join(source, "*.crt")))
    return [source]


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, output = sys.argv[1:]
    files = certificate_files(source)
    parts = []
    for path in files:
        with open(path, encoding="ascii") as f:
            text = f.read()
        parts.append(text if text.endswith("\n") else text + "\n")
    bundle = "".join(parts)
    if "-----BEGIN CERTIFICATE-----" not in bundle:
        print(f"root_bundle.py: no certificate in {source}", file=sys.stderr)
        return 1
    write_if_changed(output, bundle)
    return 0


if __name__ == "__main__":
    sys.exit(main())
