#!/usr/bin/env bash
# The real binary, headless: shots, exit statuses and a repeatable result.
set -euo pipefail
racetime=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# A script that ends at an idle point: every idle point gets a shot, then final.
"$racetime" --headless --keys 'TH{Esc}' --shots shots || fail "exit status $? for a normal end"
for f in 001 002 003 004 final; do
  [ -s "shots/$f.png" ] || fail "shots/$f.png missing"
  [ -s "shots/$f.txt" ] || fail "shots/$f.txt missing"
done
[ ! -e shots/005.png ] || fail "more shots than idle points"
[ "$(wc -l < shots/final.txt)" -eq 25 ] || fail "the text shot has not 25 lines"
awk '{ if (length($0) != 80) exit 1 }' shots/final.txt || fail "a text line is not 80 characters"
# PNG header: width 640, height 200, bit depth 8, colour type 3 (indexed).
header=$(od -An -tx1 -j16 -N10 shots/001.png | tr -d ' \n')
[ "$header" = "00000280000000c80803" ] || fail "the PNG is not 640 x 200 8-bit indexed: $header"

# The same run again gives the same pictures.
"$racetime" --headless --keys 'TH{Esc}' --shots again
for f in 001 002 003 004 final; do
  cmp -s "shots/$f.png" "again/$f.png" || fail "run two differs at $f.png"
done

# The exit command ends with status 0.
"$racetime" --headless --keys 'E' || fail "E did not end with 0"

# Bad command lines end with status 2 and say why.
set +e
"$racetime" --headless --keys '{Nope}' 2>err.txt; status=$?
set -e
[ "$status" -eq 2 ] || fail "a bad key script gave $status"
grep -q 'unknown key {Nope}' err.txt || fail "no message for a bad key script"
set +e
"$racetime" --headless --start-time 25:00:00 2>/dev/null; status=$?
set -e
[ "$status" -eq 2 ] || fail "a bad start time gave $status"

# A run that passes its virtual time limit ends with status 3.
set +e
"$racetime" --headless --keys '{at 100}E' --max-seconds 5 2>err.txt; status=$?
set -e
[ "$status" -eq 3 ] || fail "passing --max-seconds gave $status"

# A run-time error: a read-only car file cannot be opened for writing. The
# report stands on the screen and goes to standard error; the status is 1.
mkdir readonly && cd readonly
printf '%116s' '' > CARS.REF && chmod a-w CARS.REF
set +e
"$racetime" --headless --keys 'E' --shots shots 2>err.txt; status=$?
set -e
[ "$status" -eq 1 ] || fail "a read-only car file gave $status"
grep -qx 'Error 75 at pgm-ctr: 1400' err.txt || fail "no error line on standard error: $(cat err.txt)"
grep -q 'Error 75  at pgm-ctr: 1400 ' shots/final.txt || fail "no error report on the screen"
cd ..

"$racetime" --version >version.txt
grep -q '^racetime [0-9]' <(sed -n 1p version.txt) || fail "--version: $(cat version.txt)"
[ "$(sed -n 2p version.txt)" = "MIT licence, copyright 2026 the racetime authors" ] ||
  fail "--version names no licence on its second line: $(cat version.txt)"
"$racetime" --help | grep -q -- '--headless' || fail "--help"
echo "headless run: all checks passed"
