#!/usr/bin/env bash
# The window ends with status 0 when E at the menu ends the program and when
# the window is closed, even when the X server takes the program's requests in
# the order least kind to it: a relay (x_relay.py) gives the server the
# requests of the program's second X connection, from its first SendEvent on,
# only once the first connection has closed. A message to the window sent on
# the second connection as the program ends then reaches the server after the
# window is gone, and the BadWindow it answers would end the program with
# status 1.
# Usage: bash window_end_order_xvfb.sh <racetime binary> <source dir> <gif_frames binary>
set -euo pipefail
binary=$(realpath "$1")
relay_script=$(realpath "$2/tests/e2e/x_relay.py")
send_to_window=$(dirname "$(realpath "$3")")/send_to_window
. "$2/tests/e2e/xvfb_session.bash"
[ -x "$send_to_window" ] || {
  echo "SKIPPED: no send_to_window (Xlib's headers were missing at the build)"
  exit 77
}
command -v python3 >/dev/null 2>&1 || fail "python3 is missing"

relay=""
trap 'if [ -n "$relay" ]; then kill "$relay" 2>/dev/null || true; fi; cleanup' EXIT

cd "$work"
for end in E close; do
  mkdir "$end"
  cd "$end"
  mkfifo relay_display
  python3 "$relay_script" "$DISPLAY" 3>relay_display 2>relay.txt &
  relay=$!
  number=""
  read -r -t 20 number <relay_display || true
  [ -n "$number" ] || fail "the relay did not start: $(cat relay.txt)"
  DISPLAY=":$number" RACETIME_PRESENT_LOG=1 "$binary" --window-size 1280x960 --mute 2>stderr.txt &
  program=$!
  window=$(find_window "$program" stderr.txt)
  wait_for_menu stderr.txt
  # Either comes to the program alone while it waits at the menu: the key is
  # sent to the window itself, as its closing is (the first key typed through
  # a new server comes after a notice of the keyboard).
  if [ "$end" = E ]; then "$send_to_window" "$window" key E; else "$send_to_window" "$window" close; fi
  status=0
  wait "$program" || status=$?
  program=""
  kill "$relay" 2>/dev/null || true
  wait "$relay" 2>/dev/null || true
  relay=""
  [ "$status" = 0 ] || fail "$end: the program ended with status $status: $(grep -v '^racetime: \(present\|key\|clock\)' stderr.txt; cat relay.txt)"
  grep -q "X Error" stderr.txt && fail "$end: an X error: $(cat stderr.txt)"
  cd ..
done
echo "window_end_order_xvfb: E and the window's closing end the program with status 0, whatever the order of its X connections"
