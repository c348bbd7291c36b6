"""Signs packages with the real minisign and the e2e test key (made by the build, no password)."""
import base64
import os
import subprocess
import tempfile


def signature_file(settings, data: bytes) -> bytes:
    """The .minisig file of data, in minisign's default (pre-hashed) form."""
    with tempfile.TemporaryDirectory(prefix="quillmar-e2e-sign-") as folder:
        package = os.path.join(folder, "package")
        with open(package, "wb") as f:
            f.write(data)
        subprocess.run([settings.minisign, "-S", "-s", settings.secret_key, "-m", package,
                        "-x", package + ".minisig"],
                       check=True, capture_output=True, stdin=subprocess.DEVNULL)
        with open(package + ".minisig", "rb") as f:
            return f.read()


def manifest_signature(settings, data: bytes) -> str:
    """The base64 text of the signature file, as an update manifest carries it."""
    return base64.b64encode(signature_file(settings, data)).decode("ascii")
