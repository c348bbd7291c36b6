"""Wine's desktop process keeps the display of the program that started it, for as long as the
prefix's wine server lives. A test with windows therefore starts with no server in its prefix,
so that the desktop comes up on the test's own display, and ends the server when it is done."""
import os
import subprocess


def end_wine_server(prefix: str) -> None:
    env = {**os.environ, "WINEPREFIX": prefix}
    for step in (["wineserver", "-k"], ["wineserver", "-w"]):
        subprocess.run(step, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60, check=False)
