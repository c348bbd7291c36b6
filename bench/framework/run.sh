#!/bin/sh
# Runs the framework benchmark under its own Xvfb display with openbox.
# usage: bench/framework/run.sh [build-dir]
set -eu
build="${1:-build}"
[ "$#" -gt 0 ] && shift
here="$(dirname "$0")"
bench="$build/bench/framework"
port="$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\)\/.*/\1/p' "$bench/bench_config.json" | head -n 1)"
display=":$(( 90 + $$ % 9 ))"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$wm" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1
DISPLAY="$display" openbox >/dev/null 2>&1 &
wm=$!
sleep 1
DISPLAY="$display" python3 "$here/bench.py" --program "$bench/quillmar_bench" \
  --floor "$bench/engine_floor" --cert "$bench/bench_root.pem" --key "$bench/bench_key.pem" \
  --port "$port" "$@"
