"""Where the build put the e2e program and its fixtures.

ctest passes QUILLMAR_E2E_SETTINGS; by hand, QUILLMAR_E2E_BUILD names the build folder (default:
the folder "build" at the top of the source tree).
"""
import json
import os
from dataclasses import dataclass

_SOURCE_ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))


@dataclass(frozen=True)
class Settings:
    program: str
    fixtures: str
    page_port: int
    update_port: int
    minisign: str

    @property
    def ca_certificate(self) -> str:
        return os.path.join(self.fixtures, "ca.pem")

    @property
    def server_certificate(self) -> str:
        return os.path.join(self.fixtures, "server.pem")

    @property
    def server_key(self) -> str:
        return os.path.join(self.fixtures, "server.key")

    @property
    def secret_key(self) -> str:
        return os.path.join(self.fixtures, "minisign.key")

    @property
    def public_key(self) -> str:
        return os.path.join(self.fixtures, "minisign.pub")

    @property
    def page_origin(self) -> str:
        return f"https://127.0.0.1:{self.page_port}"

    @property
    def update_origin(self) -> str:
        return f"https://127.0.0.1:{self.update_port}"


def settings_path() -> str:
    explicit = os.environ.get("QUILLMAR_E2E_SETTINGS")
    if explicit:
        return explicit
    build = os.environ.get("QUILLMAR_E2E_BUILD", os.path.join(_SOURCE_ROOT, "build"))
    return os.path.join(os.path.abspath(build), "tests", "e2e", "e2e-settings.json")


def load() -> Settings:
    path = settings_path()
    try:
        with open(path, encoding="utf-8") as f:
            raw = json.load(f)
    except FileNotFoundError:
        raise RuntimeError(
            f"{path} not found: configure and build first, or set QUILLMAR_E2E_BUILD") from None
    settings = Settings(raw["program"], raw["fixtures"], int(raw["pagePort"]),
                        int(raw["updatePort"]), raw["minisign"])
    if not os.access(settings.program, os.X_OK):
        raise RuntimeError(f"{settings.program} is not built yet (cmake --build <build dir>)")
    return settings
