#!/usr/bin/env bash
# The window under Xvfb waits for the car file's lock, held by another
# process as a race's result is to be written, without freezing: it repaints
# (a notice on the status rows after half a second), keeps a key typed
# meanwhile for after, and ends in order on SIGTERM or when it is closed,
# the file unchanged and the lost result said; the lock let go, the result is
# written and the notice goes.
# Usage: bash window_lock_wait_xvfb.sh <racetime binary> <source dir> <gif_frames binary>
set -euo pipefail
binary=$(realpath "$1")
cars=$(dirname "$binary")/racetime-cars
send_to_window=$(dirname "$(realpath "$3")")/send_to_window
. "$2/tests/e2e/xvfb_session.bash"
[ -x "$send_to_window" ] || {
  echo "SKIPPED: no send_to_window (Xlib's headers were missing at the build)"
  exit 77
}

waiting="racetime: CARS.REF is being changed by another program; the result is written as soon as it is done"
ended="racetime: ended while waiting for another program to finish changing CARS.REF; this result was not recorded"

cd "$work"
"$cars" --file samples.ref new --samples 2>/dev/null
# The list as the window shows it, for its header rows.
(mkdir list && cd list && cp ../samples.ref CARS.REF && "$binary" --headless --keys E --shots shots)

# The window's picture now, sampled at pixel centres back to 640 x 200.
shoot() {
  import -window "$window" shot.png
  convert shot.png -sample '640x200!' sampled.png
}
# Light red pixels on the status rows 17 and 18, columns 5 to 44.
notice_pixels() { convert sampled.png -crop 320x16+32+128 +repage txt:- | grep -c '#FF5555' || true; }
# Waits up to 20 s for the picture to pass the test "$@".
picture_until() {
  for _ in $(seq 100); do
    shoot
    "$@" && return 0
    kill -0 "$program" 2>/dev/null || fail "the program ended: $(cat stderr.txt)"
    sleep 0.2
  done
  fail "the picture never passed '$*'; it is kept in $(keep_picture)"
}
keep_picture() {
  local keep
  keep=$(mktemp -d /tmp/racetime-lock-wait-XXXXXX)
  cp shot.png sampled.png "$keep/"
  echo "$keep"
}
notice_shown() { [ "$(notice_pixels)" -gt 100 ]; }
notice_gone() { [ "$(notice_pixels)" = 0 ]; }
list_shown() {
  convert sampled.png -crop 640x24+0+0 +repage header.png
  convert "$work/list/shots/001.png" -crop 640x24+0+0 +repage expected.png
  [ "$(compare -metric AE header.png expected.png null: 2>&1 || true)" = 0 ]
}
# Waits up to 60 s for standard error to hold the line $1 (the race runs
# in real time).
wait_for_line() {
  for _ in $(seq 300); do
    grep -qxF "$1" stderr.txt && return 0
    kill -0 "$program" 2>/dev/null || fail "the program ended: $(cat stderr.txt)"
    sleep 0.2
  done
  fail "no line '$1' on standard error: $(cat stderr.txt)"
}
# Starts a run in folder $1 with the car file's lock held, and races cars 1
# and 2 until the result waits for the lock.
race_to_the_wait() {
  mkdir "$1"
  cd "$1"
  cp ../samples.ref CARS.REF
  exec 9<CARS.REF
  flock -x 9
  "$binary" --window-size 1280x960 --mute --pass-rate 5 9<&- 2>stderr.txt &
  program=$!
  window=$(find_window "$program" stderr.txt)
  xdotool windowfocus --sync "$window"
  xdotool type --delay 30 S1
  xdotool key Return
  xdotool type --delay 30 S2
  xdotool key Return space space
  wait_for_line "$waiting"
  picture_until notice_shown
}
let_go() {
  flock -u 9
  exec 9<&-
}
# Waits for the program's end; its status must be $1.
ends_with() {
  local status=0
  wait "$program" || status=$?
  program=""
  [ "$status" = "$1" ] || fail "the program ended with status $status, not $1: $(cat stderr.txt)"
}

# Let go: the result is written and the notice goes; then a key continues.
race_to_the_wait let-go
let_go
picture_until notice_gone
xdotool key space
picture_until list_shown
xdotool type E
ends_with 0
cmp -s CARS.REF ../samples.ref && fail "let go: the result was not written"
grep -qxF "$ended" stderr.txt && fail "let go: said the result was lost"
cd ..

# A key typed while it waits answers the continue prompt once the result is
# written.
race_to_the_wait key
xdotool key space
shoot
notice_shown || fail "key: the notice went before the lock was let go; picture in $(keep_picture)"
let_go
picture_until list_shown
xdotool type E
ends_with 0
cmp -s CARS.REF ../samples.ref && fail "key: the result was not written"
cd ..

# SIGTERM, and the window closed, while it waits: an orderly end, the file
# as it was, the lost result said.
for end in sigterm close; do
  race_to_the_wait "$end"
  started=$(date +%s%N)
  if [ "$end" = sigterm ]; then kill -TERM "$program"; else "$send_to_window" "$window" close; fi
  ends_with 0
  took=$((($(date +%s%N) - started) / 1000000))
  let_go
  grep -qxF "$ended" stderr.txt || fail "$end: the lost result was not said: $(cat stderr.txt)"
  cmp -s CARS.REF ../samples.ref || fail "$end: the car file changed"
  echo "window_lock_wait_xvfb: $end ended the waiting window in $took ms"
  cd ..
done
echo "window_lock_wait_xvfb: the window waits for the lock alive, keeps a key, and ends on SIGTERM and its closing"
