#!/usr/bin/env bash
# The web page in Debian's headless Chromium: keys typed through the DevTools
# protocol on a desktop, taps on a phone and a tablet, a visit without a
# network, two tabs; the canvas and the page's text compared with the
# headless program's shots of the same keys, the races' GIFs read back with
# gif_frames (tests/e2e/web/page_test.cjs); the footer's links to the licence
# and the help page. A second server serves a copy of the page, the page
# without its module (broken/), and then a newer build of it: the build's
# files with another version and the service worker the build writes for
# them.
# The page is built into the binary's build folder, web/.
# Usage: bash web_page.sh <racetime binary> <source dir> <gif_frames binary>
set -euo pipefail
binary=$(realpath "$1")
source_dir=$(realpath "$2")
gif_frames=$(realpath "$3")
web_folder="$(dirname "$binary")/web"
. "$source_dir/tests/e2e/web_session.bash"

# The footer's licence link leads to the licence itself, served as text.
python3 - "$page_url" "$source_dir/LICENSE" <<'PYTHON' || fail "the page's licence link"
import re
import sys
import urllib.parse
import urllib.request

page = urllib.request.urlopen(sys.argv[1]).read().decode("utf-8")
links = re.findall(r'<a href="([^"]+)">MIT licence</a>', page)
if len(links) != 1:
    sys.exit("the footer has %d links named MIT licence" % len(links))
with urllib.request.urlopen(urllib.parse.urljoin(sys.argv[1], links[0])) as reply:
    kind, text = reply.headers.get_content_type(), reply.read()
with open(sys.argv[2], "rb") as f:
    licence = f.read()
if kind != "text/plain" or text != licence:
    sys.exit("%s is not the LICENSE file as text (%s, %d bytes)" % (links[0], kind, len(text)))
PYTHON

# The help page the footer links is there, made from the README.
python3 - "$page_url" <<'PYTHON' || fail "the page's help link"
import re
import sys
import urllib.parse
import urllib.request

page = urllib.request.urlopen(sys.argv[1]).read().decode("utf-8")
links = re.findall(r'<a href="([^"]+)">How to play</a>', page)
if len(links) != 1:
    sys.exit("the footer has %d links named How to play" % len(links))
with urllib.request.urlopen(urllib.parse.urljoin(sys.argv[1], links[0])) as reply:
    kind, text = reply.headers.get_content_type(), reply.read().decode("utf-8")
if kind != "text/html" or "<h2>How to play</h2>" not in text or "<h2>On the page</h2>" not in text:
    sys.exit("%s is not the help page (%s)" % (links[0], kind))
PYTHON

# The second server's folder: the page, the page without its module, and
# the newer build the test puts in the page's place.
site="$work/site"
cp -r "$page_folder" "$site"
cp -r "$page_folder" "$site/broken"
rm "$site/broken/racetime.wasm"
next="$work/next"
cp -r "$page_folder" "$next"
version=$(sed -n 's|.*<span id="version">\([^<]*\)</span>.*|\1|p' "$next/index.html")
[ -n "$version" ] || fail "the page names no version"
sed -i "s|<span id=\"version\">$version</span>|<span id=\"version\">$version-next</span>|" "$next/index.html"
kept=$(find "$next" -maxdepth 1 -type f ! -name racetime-sw.js | sort | paste -sd '|')
cmake -DTEMPLATE="$source_dir/src/platform/web/racetime-sw.js.in" -DOUTPUT="$next/racetime-sw.js" \
  -DVERSION="$version-next" "-DFILES=$kept" -P "$source_dir/src/platform/web/service_worker.cmake"
site_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$site_port" --bind 127.0.0.1 --directory "$site" >"$work/site-server.log" 2>&1 &
site_server=$!
servers+=("$site_server")
site_url="http://127.0.0.1:$site_port/"
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('$site_url')" 2>/dev/null && break
  kill -0 "$site_server" 2>/dev/null || fail "the second web server did not start: $(cat "$work/site-server.log")"
  sleep 0.1
done

RACETIME_GIF_FRAMES="$gif_frames" RACETIME_FONT="$source_dir/src/console/text/font.txt" \
  node "$source_dir/tests/e2e/web/page_test.cjs" "$page_url" "$binary" "$work" "$work/server.log" "$site_url" "$site" \
  "$next"
