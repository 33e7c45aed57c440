#!/usr/bin/env bash
# A headless session's cost: the title, the list and E, run over and over by
# hyperfine, against `true` as the floor, and its peak memory.
# Usage: bash bench/system/headless_session.sh [racetime binary]   (default build/racetime)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
binary=$(realpath "${1:-$here/build/racetime}")
command -v hyperfine >/dev/null || { echo "headless_session: needs hyperfine (apt-get install hyperfine)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$binary" --headless --keys E >/dev/null  # makes CARS.REF
hyperfine -N --warmup 10 --runs 200 --export-json times.json "$binary --headless --keys E" true >/dev/null 2>&1
python3 - times.json <<'PY'
import json, sys
for result in json.load(open(sys.argv[1]))["results"]:
    times = sorted(result["times"])
    print(f"{result['command']}: median {times[len(times) // 2] * 1000:.2f} ms, mean {result['mean'] * 1000:.2f} ms")
PY
peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1; }
echo "peak RSS: $(peak "$binary" --headless --keys E) KB (true: $(peak true) KB)"
echo "shared objects loaded: $(ldd "$binary" | wc -l)"
