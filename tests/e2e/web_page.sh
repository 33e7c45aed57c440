#!/usr/bin/env bash
# The web page in Debian's headless Chromium: keys typed through the DevTools
# protocol on a desktop, taps on a phone and a tablet, a visit without a
# network (tests/e2e/web/page_test.cjs); two tabs of one browser
# (tests/e2e/web/tabs_test.cjs). The canvas and the page's text are compared
# with the headless program's shots of the same keys.
# Usage: bash web_page.sh <racetime binary> <source dir>
set -euo pipefail
binary=$(realpath "$1")
source_dir=$(realpath "$2")
. "$source_dir/tests/e2e/web_session.bash"

node "$source_dir/tests/e2e/web/page_test.cjs" "$page_url" "$binary" "$work" "$work/server.log"
node "$source_dir/tests/e2e/web/tabs_test.cjs" "$page_url" "$binary" "$work"
