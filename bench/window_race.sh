#!/usr/bin/env bash
# The window's cost during a race, measured under Xvfb for each present path
# (RACETIME_PRESENT=gpu, the renderer's; cpu, the rows made on the CPU) in
# each picture mode at 1280 x 960 and 1600 x 1200: the CPU time of the whole
# program, of its own thread alone (without a GL driver's threads) and of the
# Xvfb server over 6 s of a Medium race of the first two sample cars (one
# pass per clock tick), the number of presents and their average length; and
# the window's picture of the chart, mid-race and at the finish, as
# window-{chart,mid-race,finish}-PATH-MODE-SIZE.png. At each size the
# renderer's floor (bench/window_floor: one smoothed draw of the screen's
# texture a pass) runs in the same round, and the renderer's path is given as
# a multiple of it.
# Usage: bash bench/window_race.sh [racetime binary] [folder for the pictures] [flags...]
# Flags after the first two are passed to the program (e.g. --record race.gif
# to measure the window recording). PICTURE_MODES="smooth sharp scanlines"
# (the default) names the modes; "default" runs without --picture (a build
# from before the modes). WINDOW_FLOOR names the floor program (default:
# window_floor in the bench folder beside the binary).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$here/build/racetime}")
pictures=$(realpath "${2:-.}")
flags=("${@:3}")
read -r -a modes <<<"${PICTURE_MODES:-smooth sharp scanlines}"
floor=$(realpath "${WINDOW_FLOOR:-$(dirname "$binary")/bench/window_floor}")
[ -x "$floor" ] || { echo "window_race: no floor program $floor (built with the benchmarks)" >&2; exit 1; }
. "$here/tests/e2e/xvfb_session.bash"
declare -A gpu_share floor_share

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# The program's own thread alone, without the renderer's (Mesa's llvmpipe
# runs GL on the CPU in threads of its own under Xvfb).
main_ticks() { awk '{print $14 + $15}' "/proc/$program/task/$program/stat"; }

# One race on path $1 in a window of size $2, in picture mode $3.
race() {
  local path=$1 size=$2 mode=$3 picture=()
  [ "$mode" = default ] || picture=(--picture "$mode")
  mkdir -p "$work/$path-$mode-$size"
  cd "$work/$path-$mode-$size"
  RACETIME_PRESENT=$path RACETIME_PRESENT_LOG=1 "$binary" --window-size "$size" "${picture[@]}" "${flags[@]}" 2>log.txt &
  program=$!
  window=$(find_window "$program" log.txt)
  xdotool windowfocus --sync "$window"
  wait_for_menu log.txt

  xdotool type --delay 100 S1
  xdotool key Return
  xdotool type --delay 100 S2
  xdotool key Return
  sleep 1.5
  import -window "$window" "$pictures/window-chart-$path-$mode-$size.png"
  xdotool type x # the chart's key
  sleep 1
  xdotool type x # the start key; the countdown takes 1.1 s
  sleep 1.5

  local first_present before main_before server_before after main_after server_after presents
  first_present=$(grep -c present log.txt)
  before=$(cpu_ticks "$program")
  main_before=$(main_ticks)
  server_before=$(cpu_ticks "$xvfb")
  sleep 3
  import -window "$window" "$pictures/window-mid-race-$path-$mode-$size.png"
  sleep 3
  after=$(cpu_ticks "$program")
  main_after=$(main_ticks)
  server_after=$(cpu_ticks "$xvfb")
  presents=$(($(grep -c present log.txt) - first_present))
  local renderer each
  renderer=$(sed -n 's/^racetime: renderer //p' log.txt | head -1)
  each=$(grep 'present at' log.txt | tail -n "$presents" | awk '{ n++; s += $6 } END { if (n) printf "%.2f", s / n / 1e6 }')
  awk -v t=$((after - before)) -v m=$((main_after - main_before)) -v x=$((server_after - server_before)) \
    -v hz="$ticks_per_second" -v p="$presents" -v each="$each" -v what="$size, $mode, RACETIME_PRESENT=$path ($renderer)" \
    'BEGIN { printf "%s: the program %.1f%% of one core (its own thread %.1f%%), Xvfb %.1f%%; %d presents of %s ms\n",
               what, t / hz / 6 * 100, m / hz / 6 * 100, x / hz / 6 * 100, p, each }'
  if [ "$path" = gpu ]; then
    gpu_share[$size-$mode]=$(awk -v t=$((after - before)) -v hz="$ticks_per_second" 'BEGIN { print t / hz / 6 * 100 }')
  fi
  sleep 8
  import -window "$window" "$pictures/window-finish-$path-$mode-$size.png"

  kill -TERM "$program"
  wait "$program" || true
  program=""
}

# The floor at size $1, for as long, just before the renderer's race in mode $2.
run_floor() {
  local line
  line=$("$floor" "$1" 6)
  echo "$line"
  floor_share[$1-$2]=$(sed -n 's/.*: the program \([0-9.]*\)% of one core.*/\1/p' <<<"$line")
}

echo "during 6 s of a race:"
for size in 1280x960 1600x1200; do
  for mode in "${modes[@]}"; do
    run_floor "$size" "$mode"
    for path in gpu cpu; do race "$path" "$size" "$mode"; done
  done
done
echo "the renderer's path against its floor:"
for size in 1280x960 1600x1200; do
  for mode in "${modes[@]}"; do
    awk -v g="${gpu_share[$size-$mode]}" -v f="${floor_share[$size-$mode]}" -v what="$size, $mode" \
      'BEGIN { printf "%s: %.1f%% against %.1f%%, %.2f times the floor\n", what, g, f, g / f }'
  done
done
