#!/usr/bin/env bash
# The web page's costs, in headless Chromium (bench/web_page.cjs): the size of
# racetime.wasm and racetime.js (gzip -9), the time from navigation to the
# first picture over fresh visits, and the CPU used over 10 s of waiting at
# the command menu, by the page's main thread and by all of Chromium.
# Usage: bash bench/web_page.sh
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
. "$source_dir/tests/e2e/web_session.bash"

for file in racetime.wasm racetime.js; do
  echo "$file: $(stat -c %s "$page_folder/$file") bytes, $(gzip -9c "$page_folder/$file" | wc -c) gzipped"
done
node "$source_dir/bench/web_page.cjs" "$page_url" "$work"
