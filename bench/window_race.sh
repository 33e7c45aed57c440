#!/usr/bin/env bash
# The window's cost during a race, measured under Xvfb: CPU time of the
# program over 6 s of a Medium race of the first two sample cars (one pass
# per clock tick), and the window's picture mid-race and at the finish.
# Usage: bash bench/window_race.sh [racetime binary] [folder for the pictures] [flags...]
# Flags after the first two are passed to the program (e.g. --record race.gif
# to measure the window recording).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$here/build/racetime}")
pictures=$(realpath "${2:-.}")
flags=("${@:3}")
. "$here/tests/e2e/xvfb_session.bash"

cd "$work"
RACETIME_PRESENT_LOG=1 "$binary" --window-size 1280x960 "${flags[@]}" 2>log.txt &
program=$!
window=$(find_window "$program" log.txt)
xdotool windowfocus --sync "$window"
wait_for_menu log.txt

xdotool type --delay 100 S1
xdotool key Return
xdotool type --delay 100 S2
xdotool key Return
sleep 1.5
import -window "$window" "$pictures/window-chart.png"
xdotool type x     # the chart's key
sleep 1
xdotool type x     # the start key; the countdown takes 1.1 s
sleep 1.5

cpu_ticks() { awk '{print $14 + $15}' "/proc/$program/stat"; }
# The program's own thread alone, without the renderer's (Mesa's llvmpipe
# runs GL on the CPU in threads of its own under Xvfb).
main_ticks() { awk '{print $14 + $15}' "/proc/$program/task/$program/stat"; }
ticks_per_second=$(getconf CLK_TCK)
first_present=$(grep -c present log.txt)
before=$(cpu_ticks)
main_before=$(main_ticks)
sleep 3
import -window "$window" "$pictures/window-mid-race.png"
sleep 3
after=$(cpu_ticks)
main_after=$(main_ticks)
presents=$(($(grep -c present log.txt) - first_present))
awk -v t=$((after - before)) -v hz="$ticks_per_second" -v p="$presents" \
  'BEGIN { printf "during the race: %.2f s of CPU in 6 s = %.1f%% of one core (%d presents)\n", t / hz, t / hz / 6 * 100, p }'
awk -v t=$((main_after - main_before)) -v hz="$ticks_per_second" \
  'BEGIN { printf "  of which the program'"'"'s own thread: %.2f s = %.1f%% of one core\n", t / hz, t / hz / 6 * 100 }'
grep present log.txt | tail -n "$presents" | awk '{ n++; s += $6 } END { if (n) printf "  one present: %.2f ms on average\n", s / n / 1e6 }'
sleep 8
import -window "$window" "$pictures/window-finish.png"

kill -TERM "$program"
wait "$program" || true
program=""
