#!/usr/bin/env bash
# The real window under Xvfb: keys typed with xdotool, the window's picture
# sampled at pixel centres back to 640 x 200 and compared with the headless
# shot of the same keys; then SIGTERM (SDL's quit, as the close button) ends
# the program in order.
# Usage: bash window_xvfb.sh <racetime binary> <source dir>
set -euo pipefail
binary=$(realpath "$1")
. "$2/tests/support/xvfb_session.bash"

keys_script='S42{Bksp}7'
keys_typed=(type S42 key BackSpace type 7)

cd "$work"
mkdir headless window
(cd headless && "$binary" --headless --keys "$keys_script" --shots shots)
expected=$(printf '%s\n' headless/shots/[0-9]*.png | sort | tail -1)

cd window
"$binary" --window-size 1280x960 2>stderr.txt &
program=$!
window=$(find_window "$program" stderr.txt)
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
[ "$geometry" = 1280x960 ] || fail "the window is $geometry, not 1280x960"
xdotool windowfocus --sync "$window"
for ((i = 0; i < ${#keys_typed[@]}; i += 2)); do
  xdotool "${keys_typed[i]}" --delay 30 "${keys_typed[i + 1]}"
done

# The keys wait while the title runs (about 3 s), then the picture changes
# as they are read; wait up to 20 s for it to come.
differing=unknown
for _ in $(seq 100); do
  import -window "$window" shot.png
  convert shot.png -sample '640x200!' sampled.png
  differing=$(compare -metric AE sampled.png "$work/$expected" null: 2>&1 || true)
  [ "$differing" = 0 ] && break
  sleep 0.2
done
if [ "$differing" != 0 ]; then
  keep=$(mktemp -d /tmp/racetime-window-XXXXXX)
  cp shot.png sampled.png "$work/$expected" "$keep/"
  fail "the window's picture differs from the headless shot in $differing pixels; pictures in $keep"
fi

kill -TERM "$program"
status=0
wait "$program" || status=$?
[ "$status" = 0 ] || fail "the program ended with status $status after SIGTERM: $(cat stderr.txt)"
echo "window_xvfb: the window shows the headless picture; SIGTERM ends it with status 0"
