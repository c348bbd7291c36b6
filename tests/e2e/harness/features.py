"""Feature probes: whether the program on hand already does something a group of tests needs,
for tests written ahead of the feature (a class lists the names in `requires`).

A probe runs the real program once per test process and its answer is kept for the other
groups. It must skip only on the exact sign of the missing piece (say, a command answered
"Command open not found"), so that a feature that is there but broken fails its tests instead
of hiding behind a skip. Once the feature is in, drop the probe and the `requires` entries.
Every feature the current tests need is in, so the table is empty.
"""
import unittest

_PROBES = {}
_answers = {}


def require(name: str, case) -> None:
    """Raises unittest.SkipTest unless the feature is there; case is an E2ECase class."""
    if name not in _PROBES:
        raise ValueError(f"no probe for feature {name!r}; known: {sorted(_PROBES)}")
    if name not in _answers:
        _answers[name] = _PROBES[name](case)
    present, reason = _answers[name]
    if not present:
        raise unittest.SkipTest(f"waiting for {name}: {reason}")
