#!/usr/bin/env bash
# The window's limits under Xvfb (a 1600 x 1200 desktop): a window size past
# the desktop is refused with status 2 before any window opens; a hang-up
# (SIGHUP) ends the program in order like SIGTERM, with status 0 and the car
# file untouched.
# Usage: bash window_limits.sh <racetime binary> <source dir>
set -euo pipefail
binary=$(realpath "$1")
. "$2/tests/support/xvfb_session.bash"

cd "$work"
status=0
"$binary" --window-size 1601x1200 2>err.txt || status=$?
[ "$status" = 2 ] || fail "a window wider than the desktop gave status $status"
grep -qx 'racetime: --window-size 1601x1200 is larger than the largest desktop, 1600x1200' err.txt ||
  fail "no message for a window past the desktop: $(cat err.txt)"
[ ! -e CARS.REF ] || fail "the refused run made the car file"

printf '%116s' '' > CARS.REF
cp CARS.REF before.ref
"$binary" --window-size 640x480 2>stderr.txt &
program=$!
find_window "$program" stderr.txt >/dev/null
kill -HUP "$program"
status=0
wait "$program" || status=$?
program=""
[ "$status" = 0 ] || fail "the program ended with status $status after SIGHUP: $(cat stderr.txt)"
cmp -s CARS.REF before.ref || fail "the car file changed"
[ -z "$(find . -mindepth 1 ! -name CARS.REF ! -name before.ref ! -name err.txt ! -name stderr.txt)" ] ||
  fail "files left behind: $(ls -A)"
echo "window_limits: a window past the desktop is refused; SIGHUP ends the program in order"
