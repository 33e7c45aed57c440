#!/usr/bin/env bash
# The web page in Debian's headless Chromium: keys typed through the DevTools
# protocol, the canvas compared with the headless program's shots of the same
# keys (tests/e2e/web/page_test.cjs). The page is built into the binary's
# build folder, web/.
# Usage: bash web_page.sh <racetime binary> <source dir>
set -euo pipefail
binary=$(realpath "$1")
source_dir=$(realpath "$2")
web_folder="$(dirname "$binary")/web"
. "$source_dir/tests/e2e/web_session.bash"

node "$source_dir/tests/e2e/web/page_test.cjs" "$page_url" "$binary" "$work"
