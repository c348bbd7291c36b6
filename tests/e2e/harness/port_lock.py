"""A machine-wide lock on the fixed e2e ports. ctest's RESOURCE_LOCK orders the tests of one run;
this also orders runs from other build trees on the same machine, which use the same ports."""
import fcntl
import os
import tempfile
import time


class PortLock:
    def __init__(self, ports, timeout: float = 900):
        name = "quillmar-e2e-ports-" + "-".join(str(p) for p in ports) + ".lock"
        self._path = os.path.join(tempfile.gettempdir(), name)
        self._timeout = timeout
        self._file = None

    def acquire(self) -> None:
        self._file = open(self._path, "a+")
        deadline = time.monotonic() + self._timeout
        while True:
            try:
                fcntl.flock(self._file, fcntl.LOCK_EX | fcntl.LOCK_NB)
                return
            except BlockingIOError:
                if time.monotonic() > deadline:
                    self._file.close()
                    self._file = None
                    raise TimeoutError(f"the e2e ports stayed in use ({self._path})") from None
                time.sleep(0.5)

    def release(self) -> None:
        if self._file is not None:
            fcntl.flock(self._file, fcntl.LOCK_UN)
            self._file.close()
            self._file = None
