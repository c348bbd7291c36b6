"""Update manifests and packages for the update server."""
import io
import zipfile

# Starts with none of the known package signatures ("PK", "MZ", the Windows Installer header).
PLAIN_2500 = bytes((i * 7 + 3) % 251 for i in range(2500))

# The installer the tests ship: it records how it was started, atomically, where the test
# (through the program's inherited environment) asks.
INSTALLER_SCRIPT = b"""#!/bin/sh
record="$QUILLMAR_E2E_INSTALLER_RECORD"
{ printf '%s\\n' "$0"; printf '%s\\n' "$@"; } > "$record.part" && mv "$record.part" "$record"
"""


def manifest(version: str, url: str, signature: str) -> dict:
    return {"version": version, "notes": "e2e release", "pub_date": "2026-01-02T03:04:05Z",
            "url": url, "signature": signature}


def zip_package(entries: dict) -> bytes:
    """A zip archive of name -> (bytes, unix mode)."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, (data, mode) in entries.items():
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 2, 3, 4, 6))
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)
    return buffer.getvalue()


def installer_zip() -> bytes:
    return zip_package({"README.txt": (b"Quillmar Ai 1.0.2\n", 0o644),
                        "installer.exe": (INSTALLER_SCRIPT, 0o755)})
