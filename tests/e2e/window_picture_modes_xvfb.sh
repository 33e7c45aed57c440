#!/usr/bin/env bash
# The window's picture modes on both ways of making the picture, under Xvfb:
# the program runs once with RACETIME_PRESENT=gpu (the renderer's path, Mesa's
# GL on the CPU here) and once with RACETIME_PRESENT=cpu (the rows made on the
# CPU); at the list, the window is made 1280 x 960 and then 1600 x 1200, and
# at each size its picture is taken in each mode, Pause taking the next. The
# two runs' pictures must agree within one level of each channel; the sharp
# picture lies where its whole-number factors put it, black around; the scan
# lines darken the picture by a sixth; and Print Screen, in any mode, writes
# the 640 x 200 screen itself.
# Usage: bash window_picture_modes_xvfb.sh <racetime binary> <source dir>
set -euo pipefail
binary=$(realpath "$1")
. "$2/tests/e2e/xvfb_session.bash"

sizes=(1280x960 1600x1200)
modes=(smooth sharp scanlines)

# Waits until the program has said line $1 (a fixed text) $2 times in all.
wait_for_line() {
  for _ in $(seq 100); do
    [ "$(grep -cF -- "$1" log.txt || true)" -ge "$2" ] && return 0
    sleep 0.1
  done
  fail "no '$1' (number $2) within 10 s: $(cat log.txt)"
}

# Waits until the window's picture has been presented since the log had $1
# presents, and no more come.
wait_for_picture() {
  for _ in $(seq 100); do
    [ "$(grep -c 'present at' log.txt || true)" -gt "$1" ] && break
    sleep 0.1
  done
  [ "$(grep -c 'present at' log.txt || true)" -gt "$1" ] || fail "no picture presented: $(tail -5 log.txt)"
  wait_for_menu log.txt
}

# One run on path $1: the pictures as $1/SIZE-MODE.png.
run_path() {
  mkdir "$work/$1"
  cd "$work/$1"
  RACETIME_PRESENT=$1 RACETIME_PRESENT_LOG=1 "$binary" --window-size 1280x960 2>log.txt &
  program=$!
  window=$(find_window "$program" log.txt)
  wait_for_renderer log.txt
  grep -q "^racetime: renderer $1" log.txt || fail "RACETIME_PRESENT=$1 drew with $(grep renderer log.txt)"
  xdotool windowfocus --sync "$window"
  wait_for_menu log.txt
  local size mode width height presents pauses=0 shots=0
  for size in "${sizes[@]}"; do
    width=${size%x*}
    height=${size#*x}
    if [ "$size" != "${sizes[0]}" ]; then
      presents=$(grep -c 'present at' log.txt || true)
      # At the screen's corner, where the whole window is in view.
      xdotool windowmove --sync "$window" 0 0
      xdotool windowsize --sync "$window" "$width" "$height"
      wait_for_picture "$presents"
    fi
    for mode in "${modes[@]}"; do
      import -window "$window" "$size-$mode.png"
      [ "$(identify -format '%wx%h' "$size-$mode.png")" = "$size" ] || fail "$1: the window is not $size"
      if [ "$mode" = scanlines ] && [ "$size" = 1600x1200 ]; then
        xdotool key Print
        shots=$((shots + 1))
        wait_for_line "screen shot written" "$shots"
        mv "$(sed -n 's/^racetime: screen shot written to //p' log.txt | tail -1)" shot-scanlines.png
      fi
      presents=$(grep -c 'present at' log.txt || true)
      xdotool key Pause
      pauses=$((pauses + 1))
      wait_for_line "racetime: picture" "$pauses"
      wait_for_picture "$presents"
    done
  done
  [ "$(grep '^racetime: picture' log.txt | tail -1)" = "racetime: picture smooth" ] ||
    fail "$1: Pause did not cycle back to smooth: $(grep '^racetime: picture' log.txt)"
  xdotool key Print
  wait_for_line "screen shot written" "$((shots + 1))"
  mv "$(sed -n 's/^racetime: screen shot written to //p' log.txt | tail -1)" shot-smooth.png
  end_program
}

run_path gpu
run_path cpu
cd "$work"

keep() {
  local keep
  keep=$(mktemp -d /tmp/racetime-modes-XXXXXX)
  cp -r gpu cpu "$keep/"
  echo "$keep"
}

# The mean of channel values of picture $1 within geometry $2 (WxH+X+Y), in levels.
mean_in() { convert "$1" -crop "$2" +repage -format '%[fx:255*mean]' info:; }

for size in "${sizes[@]}"; do
  for mode in "${modes[@]}"; do
    convert "gpu/$size-$mode.png" "cpu/$size-$mode.png" -compose difference -composite "$size-$mode-difference.png"
    largest=$(convert "$size-$mode-difference.png" -format '%[fx:round(255*maxima)]' info:)
    differing=$(convert "$size-$mode-difference.png" -colorspace gray -threshold 0 -format '%[fx:round(w*h*mean)]' info:)
    echo "window_picture_modes: $size $mode: the paths differ by at most $largest level in $differing pixels"
    [ "$largest" -le 1 ] || fail "$size $mode differs by $largest levels between the paths; pictures in $(keep)"
  done
done

# Sharp: 1280 x 800 at 1280 x 960 (2 x 4), 1280 x 1000 at 1600 x 1200 (2 x 5),
# centred, black around; every screen pixel a block of one colour.
for case in "1280x960 1280x800+0+80" "1600x1200 1280x1000+160+100"; do
  size=${case% *}
  picture=${case#* }
  for path in gpu cpu; do
    shot="$path/$size-sharp.png"
    around=$(convert "$shot" -fill black -draw "rectangle $(awk -F'[x+]' '{ print $3 "," $4 " " $3 + $1 - 1 "," $4 + $2 - 1 }' <<<"$picture")" \
      -format '%[fx:round(255*maxima)]' info:)
    [ "$around" = 0 ] || fail "$path $size sharp: the picture reaches outside $picture"
    inside=$(mean_in "$shot" "$picture")
    awk -v m="$inside" 'BEGIN { exit !(m > 1) }' || fail "$path $size sharp: nothing drawn in $picture"
    # One screen pixel, one colour: the picture scaled down by its factors
    # and up again (nearest) is the picture.
    factors=$(awk -F'[x+]' '{ print $1 / 640 "x" $2 / 200 }' <<<"$picture")
    convert "$shot" -crop "$picture" +repage "$work/crop.png"
    convert "$work/crop.png" -sample 640x200! -sample "${picture%%+*}!" "$work/blocks.png"
    blocks=$(compare -metric AE "$work/crop.png" "$work/blocks.png" null: 2>&1 || true)
    [ "$blocks" = 0 ] || fail "$path $size sharp: $blocks pixels are not of their $factors block"
  done
done

# The scan lines: the smooth picture, darkened by about a sixth.
for size in "${sizes[@]}"; do
  for path in gpu cpu; do
    ratio=$(awk -v s="$(mean_in "$path/$size-scanlines.png" "$size+0+0")" -v m="$(mean_in "$path/$size-smooth.png" "$size+0+0")" \
      'BEGIN { printf "%.3f", s / m }')
    awk -v r="$ratio" 'BEGIN { exit !(r > 0.80 && r < 0.87) }' ||
      fail "$path $size: the scan lines keep $ratio of the smooth picture's brightness"
  done
done

# Print Screen writes the screen, whatever the picture.
for path in gpu cpu; do
  [ "$(identify -format '%wx%h' "$path/shot-scanlines.png")" = 640x200 ] || fail "$path: a shot is not 640 x 200"
  same=$(compare -metric AE "$path/shot-scanlines.png" "$path/shot-smooth.png" null: 2>&1 || true)
  [ "$same" = 0 ] || fail "$path: the shot in the scan lines' mode differs from the smooth one's"
done
if [ -n "${RACETIME_KEEP_PICTURES:-}" ]; then
  mkdir -p "$RACETIME_KEEP_PICTURES"
  cp -r gpu cpu "$RACETIME_KEEP_PICTURES/"
fi
echo "window_picture_modes_xvfb: each mode's picture agrees between the two paths within one level, at ${sizes[*]}"
