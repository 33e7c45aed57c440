#!/usr/bin/env bash
# The web page's costs, in headless Chromium (bench/web_page.cjs): the bytes
# of every file the page is served from (gzip -9, as a server compresses
# them), the time from navigation to the first picture over fresh visits (a
# desktop window and a phone's viewport), the CPU used over 10 s of waiting
# at the command menu and during races, by the page's main thread and by all
# of Chromium; and a whole race's main-thread time, its long tasks and its GIF
# (the race recorded for Share race).
# Usage: bash bench/web_page.sh
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
. "$source_dir/tests/e2e/web_session.bash"

total=0
total_gzipped=0
for file in "$page_folder"/*; do
  bytes=$(stat -c %s "$file")
  gzipped=$(gzip -9c "$file" | wc -c)
  total=$((total + bytes))
  total_gzipped=$((total_gzipped + gzipped))
  echo "$(basename "$file"): $bytes bytes, $gzipped gzipped"
done
echo "the page as served: $total bytes, $total_gzipped gzipped"
node "$source_dir/bench/web_page.cjs" "$page_url" "$work"
