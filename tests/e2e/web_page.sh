#!/usr/bin/env bash
# The web page in Debian's headless Chromium: keys typed through the DevTools
# protocol on a desktop, taps on a phone and a tablet, a visit without a
# network; the canvas and the page's text compared with the headless
# program's shots of the same keys (tests/e2e/web/page_test.cjs).
# Usage: bash web_page.sh <racetime binary> <source dir>
set -euo pipefail
binary=$(realpath "$1")
source_dir=$(realpath "$2")
. "$source_dir/tests/e2e/web_session.bash"

node "$source_dir/tests/e2e/web/page_test.cjs" "$page_url" "$binary" "$work" "$work/server.log"
