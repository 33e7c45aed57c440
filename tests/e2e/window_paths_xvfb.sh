#!/usr/bin/env bash
# The window's two ways of making its picture under Xvfb give the same
# picture: the program runs once with RACETIME_PRESENT=gpu (the renderer's
# path, Mesa's GL on the CPU here) and once with RACETIME_PRESENT=cpu (the
# rows made on the CPU), at 1000 x 700, where the picture is smoothed in both
# directions and has bars beside it. In each run the list, the chart and a
# finished race of sample cars 1 and 2 are taken twice: the window's picture
# (import) and the screen in view (Print Screen). The two runs' pictures must
# agree within one level of each channel. The list and the chart are the same
# screens in both runs; a race's figures depend on the real clock and may
# differ by a digit or a bar's end, so the finish is compared everywhere but
# in the picture around the screen pixels that differ.
# Usage: bash window_paths_xvfb.sh <racetime binary> <source dir>
set -euo pipefail
binary=$(realpath "$1")
. "$2/tests/support/xvfb_session.bash"

size=1000x700
# The 4:3 picture in the window: 933 x 700 at x = 33.
picture=933x700
picture_x=33

# Writes the window's picture and the screen in view as $1-window.png and
# $1-screen.png, once the picture has stopped changing.
shoot() {
  wait_for_menu log.txt
  local shots
  shots=$(grep -c 'screen shot written' log.txt || true)
  xdotool key Print
  for _ in $(seq 50); do
    [ "$(grep -c 'screen shot written' log.txt || true)" -gt "$shots" ] && break
    sleep 0.1
  done
  local name
  name=$(sed -n 's/^racetime: screen shot written to //p' log.txt | tail -1)
  [ -n "$name" ] && [ -f "$name" ] || fail "no screen shot for $1: $(cat log.txt)"
  mv "$name" "$1-screen.png"
  import -window "$window" "$1-window.png"
}

# One run of the program on path $1: the three pictures in folder $1.
run_path() {
  mkdir "$work/$1"
  cd "$work/$1"
  RACETIME_PRESENT=$1 RACETIME_PRESENT_LOG=1 "$binary" --window-size "$size" 2>log.txt &
  program=$!
  window=$(find_window "$program" log.txt)
  # The window shows before its renderer is made (slowly, under the
  # sanitizers): the path is said once it is.
  for _ in $(seq 100); do
    grep -q "^racetime: renderer" log.txt && break
    sleep 0.1
  done
  grep -q "^racetime: renderer $1" log.txt || fail "RACETIME_PRESENT=$1 drew with $(grep renderer log.txt)"
  xdotool windowfocus --sync "$window"
  shoot list
  xdotool type --delay 100 S1
  xdotool key Return
  xdotool type --delay 100 S2
  xdotool key Return
  shoot chart
  xdotool type x # the chart's key
  sleep 1
  xdotool type x # the start key
  shoot finish
  kill -TERM "$program"
  wait "$program" || true
  program=""
}

run_path gpu
run_path cpu
cd "$work"

keep() {
  local keep
  keep=$(mktemp -d /tmp/racetime-paths-XXXXXX)
  cp -r gpu cpu "$keep/"
  echo "$keep"
}

for state in list chart finish; do
  screens_differ=$(compare -metric AE "gpu/$state-screen.png" "cpu/$state-screen.png" null: 2>&1 || true)
  if [ "$state" != finish ] && [ "$screens_differ" != 0 ]; then
    fail "the two runs showed different screens for the $state ($screens_differ pixels); pictures in $(keep)"
  fi
  # White in the window where the picture may show a screen pixel that
  # differs between the runs (or its neighbour, which the smoothing mixes in).
  convert "gpu/$state-screen.png" "cpu/$state-screen.png" -compose difference -composite -colorspace gray \
    -threshold 0 -morphology Dilate Square:1 -sample "$picture!" -background black -gravity northwest \
    -extent "$size-$picture_x+0" "$state-mask.png"
  masked=$(convert "$state-mask.png" -format '%[fx:round(1000*mean)]' info:)
  [ "$masked" -le 100 ] || fail "the finished races differ in too much of the picture ($masked per mille)"
  convert "gpu/$state-window.png" "cpu/$state-window.png" -compose difference -composite \
    \( "$state-mask.png" -negate \) -compose multiply -composite "$state-difference.png"
  largest=$(convert "$state-difference.png" -format '%[fx:round(255*maxima)]' info:)
  differing=$(convert "$state-difference.png" -colorspace gray -threshold 0 -format '%[fx:round(w*h*mean)]' info:)
  echo "window_paths: $state: the paths differ by at most $largest level in $differing pixels" \
    "($masked per mille left out for differing screen pixels)"
  [ "$largest" -le 1 ] || fail "the $state differs by $largest levels between the paths; pictures in $(keep)"
done
echo "window_paths_xvfb: the renderer's and the CPU's pictures agree within one level of a channel"
