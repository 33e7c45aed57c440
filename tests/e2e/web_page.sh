#!/usr/bin/env bash
# The web page in Debian's headless Chromium: builds the page (make web),
# serves it on 127.0.0.1, types the keys through the DevTools protocol
# (puppeteer-core from npm, installed into the web build folder from the
# committed package-lock.json) and compares the canvas with the headless
# program's shots. Skips where Emscripten, Chromium, node or the npm
# registry is not to be had.
# Usage: bash web_page.sh <racetime binary> <source dir>
set -euo pipefail
binary=$(realpath "$1")
source_dir=$(realpath "$2")
skip() {
  echo "SKIP: $*"
  exit 0
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

command -v em++ >/dev/null 2>&1 || skip "Emscripten is not installed (scripts/install-web-deps installs it)"
chromium=$(command -v chromium || true)
[ -n "$chromium" ] || skip "Chromium is not installed (scripts/install-web-deps installs it)"
command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || skip "node and npm are not installed"

work=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

make -C "$source_dir" --no-print-directory web JOBS=4 >"$work/make-web.log" 2>&1 ||
  fail "make web failed: $(tail -n 30 "$work/make-web.log")"

modules="$source_dir/build-emscripten/test-node"
if ! cmp -s "$source_dir/tests/e2e/web/package-lock.json" "$modules/package-lock.json" ||
   [ ! -d "$modules/node_modules/puppeteer-core" ]; then
  rm -rf "$modules"
  mkdir -p "$modules"
  cp "$source_dir/tests/e2e/web/package.json" "$source_dir/tests/e2e/web/package-lock.json" "$modules/"
  (cd "$modules" && npm ci --no-audit --no-fund >npm.log 2>&1) ||
    skip "npm could not install puppeteer-core: $(tail -n 5 "$modules/npm.log")"
fi

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$source_dir/build-web" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || fail "the web server did not start: $(cat "$work/server.log")"
  sleep 0.1
done

RACETIME_CHROMIUM="$chromium" NODE_PATH="$modules/node_modules" \
  node "$source_dir/tests/e2e/web/page_test.cjs" "http://127.0.0.1:$port/" "$binary" "$work"
