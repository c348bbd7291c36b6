#!/usr/bin/env python3
"""Start time, peak memory and bridge round trip of the program beside the engine's floor.

usage: bench.py --program PATH --floor PATH --cert PEM --key PEM --port N [--runs N]
Needs a display (run.sh starts Xvfb and openbox).
"""
import argparse
import http.server
import os
import signal
import ssl
import statistics
import subprocess
import threading
import time

PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bench_page.html")


class Events:
    def __init__(self):
        self.lock = threading.Lock()
        self.loaded = None
        self.report = None
        self.done = threading.Event()

    def reset(self):
        with self.lock:
            self.loaded = None
            self.report = None
            self.done.clear()


def make_handler(events):
    import json

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            with open(PAGE, "rb") as page:
                body = page.read()
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            # Cross-origin isolation gives the page a fine-grained clock.
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            self.wfile.write(body)

        def do_POST(self):
            now = time.monotonic()
            length = int(self.headers.get("Content-Length", "0"))
            data = json.loads(self.rfile.read(length) or b"{}")
            with events.lock:
                if self.path == "/loaded" and events.loaded is None:
                    events.loaded = now
                elif self.path == "/report":
                    events.report = data
                    events.done.set()
            self.send_response(204)
            self.end_headers()

    return Handler


def tree_pss_kib(root):
    """Proportional resident memory of `root` and all its descendants (shared pages split)."""
    total, pending = 0, [root]
    while pending:
        pid = pending.pop()
        try:
            with open(f"/proc/{pid}/smaps_rollup") as status:
                for line in status:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
            for task in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{task}/children") as children:
                    pending += [int(c) for c in children.read().split()]
        except (FileNotFoundError, ProcessLookupError, PermissionError):
            pass
    return total


def one_run(command, events, timeout=120):
    events.reset()
    watcher = subprocess.Popen(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Quillmar Ai"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    start = time.monotonic()
    program = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    mapped, peak = None, 0
    while not events.done.is_set() and time.monotonic() - start < timeout:
        peak = max(peak, tree_pss_kib(program.pid))
        if mapped is None and watcher.poll() is not None:
            mapped = time.monotonic()
        time.sleep(0.05)
    if mapped is None and watcher.poll() is not None:
        mapped = time.monotonic()
    watcher.kill()
    watcher.wait()
    os.killpg(program.pid, signal.SIGTERM)
    try:
        program.wait(5)
    except subprocess.TimeoutExpired:
        os.killpg(program.pid, signal.SIGKILL)
        program.wait()
    time.sleep(0.3)
    if not events.done.is_set() or events.loaded is None or mapped is None:
        return None
    return {
        "start_ms": (max(mapped, events.loaded) - start) * 1000,
        "peak_mib": peak / 1024,
        "p50_us": events.report["p50"],
        "p99_us": events.report["p99"],
        "isolated": events.report["isolated"],
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    events = Events()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), make_handler(events))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()

    origin = f"https://127.0.0.1:{args.port}/"
    columns = {
        "floor (script message)": [args.floor, origin + "?road=message"],
        "floor (scheme POST)": [args.floor, origin + "?road=scheme"],
        "floor (scheme, 400)": [args.floor, origin + "?road=refused"],
        "quillmar (bridge)": [args.program],
    }
    for command in columns.values():
        one_run(command, events)  # warms the disk cache and the engine's caches
    results = {}
    for name, command in columns.items():
        runs = [r for r in (one_run(command, events) for _ in range(args.runs)) if r]
        if not runs:
            results[name] = None
            continue
        results[name] = {key: statistics.median(r[key] for r in runs)
                         for key in ("start_ms", "peak_mib", "p50_us", "p99_us")}
        results[name]["runs"] = len(runs)
        results[name]["isolated"] = all(r["isolated"] for r in runs)
    server.shutdown()

    names = list(columns)
    print(f"{'':28}" + "".join(f"{n:>26}" for n in names))
    rows = [("start time (ms)", "start_ms", "{:.0f}"), ("peak memory, tree PSS (MiB)", "peak_mib", "{:.1f}"),
            ("round trip p50 (us)", "p50_us", "{:.0f}"), ("round trip p99 (us)", "p99_us", "{:.0f}")]
    for label, key, form in rows:
        cells = [form.format(results[n][key]) if results[n] else "failed" for n in names]
        print(f"{label:28}" + "".join(f"{c:>26}" for c in cells))
    floor, ours = results[names[0]], results[names[3]]
    scheme = results[names[2]]
    if floor and ours and scheme:
        print(f"\nratio quillmar / floor: start {ours['start_ms'] / floor['start_ms']:.2f}x, "
              f"memory {ours['peak_mib'] / floor['peak_mib']:.2f}x, "
              f"p50 {ours['p50_us'] / floor['p50_us']:.2f}x (vs scheme-400 floor "
              f"{ours['p50_us'] / scheme['p50_us']:.2f}x), "
              f"p99 {ours['p99_us'] / floor['p99_us']:.2f}x (vs scheme-400 floor "
              f"{ours['p99_us'] / scheme['p99_us']:.2f}x)")
    print(f"medians of {args.runs} runs after one discarded run each; 2,000 sequential calls after 100 warm-up calls; "
          f"page clock isolated: {all(r and r['isolated'] for r in results.values())}")


if __name__ == "__main__":
    main()
