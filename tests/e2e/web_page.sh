#!/usr/bin/env bash
# The web page in Debian's headless Chromium: keys typed through the DevTools
# protocol on a desktop, taps on a phone and a tablet, a visit without a
# network, two tabs; the canvas and the page's text compared with the
# headless program's shots of the same keys (tests/e2e/web/page_test.cjs);
# and the footer's link to the licence.
# The page is built into the binary's build folder, web/.
# Usage: bash web_page.sh <racetime binary> <source dir>
set -euo pipefail
binary=$(realpath "$1")
source_dir=$(realpath "$2")
web_folder="$(dirname "$binary")/web"
. "$source_dir/tests/support/web_session.bash"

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

node "$source_dir/tests/e2e/web/page_test.cjs" "$page_url" "$binary" "$work" "$work/server.log"
