"""Ending the processes the harness started, by their own handles only."""
import signal
import subprocess


def stop(process, grace: float = 5) -> None:
    if process is None or process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
