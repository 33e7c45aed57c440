#!/usr/bin/env bash
# The page's Lighthouse scores (performance, accessibility, best practices,
# SEO) as a phone and as a desktop see it, with the system's Chromium, the
# page served by Python's server (which compresses nothing). Lighthouse comes
# from npm, pinned (bench/web_audit/package-lock.json: 12.x runs on Node 20),
# into the page's CMake tree (build-emscripten/audit-node).
# Usage: bash bench/web_audit.sh
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
. "$source_dir/tests/e2e/web_session.bash"

audit_dir="$page_cmake_build/audit-node"
install_node_modules "$source_dir/bench/web_audit" "$audit_dir" ||
  fail "npm could not install Lighthouse: $(tail -n 5 "$audit_dir/npm.log")"

flags="--headless=new --disable-gpu"
# Chromium's sandbox refuses to run as root; for anyone else it stays.
[ "$(id -u)" -ne 0 ] || flags+=" --no-sandbox"
for form in mobile desktop; do
  preset=()
  [ "$form" = desktop ] && preset=(--preset=desktop)
  CHROME_PATH="$chromium" "$audit_dir/node_modules/.bin/lighthouse" "$page_url" --chrome-flags="$flags" \
    --output=json --output-path="$work/lighthouse-$form.json" --quiet "${preset[@]}" ||
    fail "Lighthouse failed on the $form page"
  node -e '
    const report = require(process.argv[1]);
    const scores = Object.values(report.categories).map(c => `${c.title} ${Math.round(c.score * 100)}`);
    // The audits that count in a score and did not pass whole.
    const counted = new Set(Object.values(report.categories).flatMap(c => c.auditRefs.filter(r => r.weight > 0)
                                                                               .map(r => r.id)));
    const short = [...counted].map(id => report.audits[id]).filter(a => a.score !== null && a.score < 1)
                      .map(a => `${a.id} ${a.displayValue || a.score}`);
    console.log(`Lighthouse ${report.lighthouseVersion}, ${process.argv[2]}: ${scores.join(", ")}` +
                (short.length ? ` (short of full: ${short.join("; ")})` : ""));
  ' "$work/lighthouse-$form.json" "$form"
done
