#!/usr/bin/env bash
# Recording in the real window under Xvfb: a recording from --record cut by
# SIGTERM is a complete GIF; Scroll Lock starts and ends recordings of its own,
# saying so on standard error, and one still running at SIGTERM is completed;
# a recording into a pipe whose reader has gone is lost, and the window lives
# (its pictures at scale 10 fill the writer's buffer from the first one).
# Usage: bash window_record_xvfb.sh <racetime binary> <source dir> <gif_frames binary>
set -euo pipefail
binary=$(realpath "$1")
gif_frames=$(realpath "$3")
. "$2/tests/e2e/xvfb_session.bash"

# Ends the program with SIGTERM; it must end with status 0.
terminate() {
  kill -TERM "$program"
  local status=0
  wait "$program" || status=$?
  program=""
  [ "$status" = 0 ] || fail "the program ended with status $status after SIGTERM: $(cat stderr.txt)"
}
# Waits up to 5 s for standard error to hold $2 lines matching $1.
wait_for_lines() {
  for _ in $(seq 50); do [ "$(grep -c "$1" stderr.txt)" -ge "$2" ] && return 0; sleep 0.1; done
  fail "not $2 lines '$1' on standard error: $(cat stderr.txt)"
}

cd "$work"
mkdir cut own
cd cut
"$binary" --window-size 1280x960 --record cut.gif 2>stderr.txt &
program=$!
find_window "$program" stderr.txt >/dev/null
sleep 2
terminate
read -r size frames hundredths < <("$gif_frames" cut.gif) || fail "the recording cut by SIGTERM is no complete GIF"
[ "$size" = 640x200 ] || fail "cut.gif is $size"
[ "$frames" -gt 1 ] || fail "the recording cut by SIGTERM has $frames frames"
[ "$hundredths" -ge 150 ] || fail "the recording cut by SIGTERM lasts only $hundredths hundredths"
! grep -q 'recording' stderr.txt || fail "--record said: $(cat stderr.txt)"

cd ../own
"$binary" --window-size 1280x960 --record-scale 2 2>stderr.txt &
program=$!
window=$(find_window "$program" stderr.txt)
xdotool windowfocus --sync "$window"
for round in 1 2; do
  xdotool key Scroll_Lock
  wait_for_lines '^racetime: recording to racetime-[0-9]\{8\}-[0-9]\{6\}\(-2\)\?\.gif (Scroll Lock ends it)$' "$round"
  sleep 1
  [ "$round" = 2 ] && break
  xdotool key Scroll_Lock
  wait_for_lines '^racetime: recording written to racetime-.*\.gif$' "$round"
done
terminate
[ "$(grep -c '^racetime: recording written to ' stderr.txt)" = 2 ] ||
  fail "not both recordings were said to be written: $(cat stderr.txt)"
for gif in $(sed -n 's/^racetime: recording written to \(racetime-.*\.gif\)$/\1/p' stderr.txt); do
  read -r size frames hundredths < <("$gif_frames" "$gif") || fail "$gif is no complete GIF"
  [ "$size" = 1280x1000 ] || fail "$gif is $size with --record-scale 2"
  [ "$hundredths" -ge 50 ] || fail "$gif lasts only $hundredths hundredths"
done
# A recording into a pipe whose reader has gone: the window's writer thread
# meets EPIPE, says so once, and the window goes on; SIGTERM then ends it
# with status 4, the recording lost.
cd ..
mkdir pipe
cd pipe
"$binary" --window-size 1280x960 --record /dev/fd/3 --record-scale 10 3> >(true) 2>stderr.txt &
program=$!
find_window "$program" stderr.txt >/dev/null
wait_for_lines '^racetime: the recording stopped: /dev/fd/3: broken pipe$' 1
kill -0 "$program" || fail "the window ended at the closed pipe: $(cat stderr.txt)"
kill -TERM "$program"
status=0
wait "$program" || status=$?
program=""
[ "$status" = 4 ] || fail "a recording into a closed pipe ended with status $status, not 4: $(cat stderr.txt)"
[ "$(grep -c 'broken pipe' stderr.txt)" = 1 ] || fail "the closed pipe was not said once: $(cat stderr.txt)"
echo "window_record_xvfb: SIGTERM completes cut.gif ($frames frames); Scroll Lock recorded twice; a closed pipe is a lost recording"
