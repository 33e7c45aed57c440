# Sourced by the web page's test and benchmark (with source_dir set, and
# web_folder for a page of its own): checks the toolchain, builds the page
# (make web) into web_folder/page (its CMake tree in web_folder/cmake; without
# web_folder, make web's own build-web/ and build-emscripten/), installs
# puppeteer-core and axe-core from npm into the CMake tree (from the committed
# package-lock.json, by install_node_modules), and serves the page on
# 127.0.0.1 at `page_url`, with a temporary folder `work`; both are gone at
# exit (as are the servers a script adds to `servers`). Skips (status 77,
# which CTest counts as skipped) where Emscripten, Chromium, node or the npm
# registry is not to be had.

: "${source_dir:?the script that sources this sets source_dir}"

skip() {
  echo "SKIPPED: $*"
  exit 77
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

command -v em++ >/dev/null 2>&1 || skip "Emscripten is not installed (scripts/install-deps page installs it)"
chromium=$(command -v chromium || true)
[ -n "$chromium" ] || skip "Chromium is not installed (scripts/install-deps page installs it)"
command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || skip "node and npm are not installed"

work=$(mktemp -d)
# The web servers started (the page's, and any a script adds): ended at exit.
server=""
servers=()
cleanup() {
  for pid in $server "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if [ -n "${web_folder:-}" ]; then
  page_folder="$web_folder/page"
  page_cmake_build="$web_folder/cmake"
else
  page_folder="$source_dir/build-web"
  page_cmake_build="$source_dir/build-emscripten"
fi
# JOBS: the cores to build with (make e2e gives its own).
cores=$(nproc)
make -C "$source_dir" --no-print-directory web WEB_BUILD="$page_folder" WEB_CMAKE_BUILD="$page_cmake_build" \
  JOBS="${JOBS:-$((cores < 4 ? cores : 4))}" >"$work/make-web.log" 2>&1 ||
  fail "make web failed: $(tail -n 30 "$work/make-web.log")"

# Installs the node modules of the committed package.json and
# package-lock.json in folder `from` into folder `into` (again when the lock
# changed); returns 1 when npm fails, its log in `into`/npm.log.
install_node_modules() {
  local from=$1 into=$2
  cmp -s "$from/package-lock.json" "$into/package-lock.json" && [ -f "$into/.installed" ] && return 0
  rm -rf "$into"
  mkdir -p "$into"
  cp "$from/package.json" "$from/package-lock.json" "$into/"
  (cd "$into" && npm ci --no-audit --no-fund >npm.log 2>&1) || return 1
  touch "$into/.installed"
}
node_modules_dir="$page_cmake_build/test-node"
install_node_modules "$source_dir/tests/e2e/web" "$node_modules_dir" ||
  skip "npm could not install puppeteer-core: $(tail -n 5 "$node_modules_dir/npm.log")"
export NODE_PATH="$node_modules_dir/node_modules"
export RACETIME_CHROMIUM="$chromium"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$page_folder" >"$work/server.log" 2>&1 &
server=$!
page_url="http://127.0.0.1:$port/"
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('$page_url')" 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || fail "the web server did not start: $(cat "$work/server.log")"
  sleep 0.1
done
