#!/usr/bin/env bash
# The window's costs, measured under Xvfb for each present path
# (RACETIME_PRESENT=gpu, the renderer's; cpu, the rows made on the CPU):
#  - CPU time of the program over 10 s of waiting at the command menu
#    (goal: under 1% of one core);
#  - the cost of one present, and the time from a key's arrival to the changed
#    picture having been presented, over 40 keys typed at the car prompt
#    (from the RACETIME_PRESENT_LOG lines on standard error).
# Usage: bash bench/system/window_idle.sh [racetime binary]   (default build/racetime)
# Set SDL_RENDER_DRIVER=software to measure SDL's software renderer.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
binary=$(realpath "${1:-$here/build/racetime}")
renderer=${SDL_RENDER_DRIVER:-}
. "$here/tests/support/xvfb_session.bash"
if [ -n "$renderer" ]; then export SDL_RENDER_DRIVER=$renderer; fi

# One run on path $1.
measure() {
  local path=$1
  mkdir -p "$work/$path"
  cd "$work/$path"
  RACETIME_PRESENT=$path RACETIME_PRESENT_LOG=1 "$binary" --window-size 1280x960 2>log.txt &
  program=$!
  window=$(find_window "$program" log.txt)
  xdotool windowfocus --sync "$window"
  wait_for_menu log.txt
  echo "RACETIME_PRESENT=$path ($(sed -n 's/^racetime: renderer //p' log.txt | head -1)):"

  local ticks_per_second before after start_line
  ticks_per_second=$(getconf CLK_TCK)
  before=$(awk '{print $14 + $15}' "/proc/$program/stat")
  sleep 10
  after=$(awk '{print $14 + $15}' "/proc/$program/stat")
  awk -v t=$((after - before)) -v hz="$ticks_per_second" \
    'BEGIN { printf "  idle at the menu: %.2f s of CPU in 10 s = %.2f%% of one core\n", t / hz, t / hz * 10 }'

  # The car prompt echoes each digit: one changed picture per key.
  xdotool type --delay 100 S
  sleep 0.5
  start_line=$(wc -l <log.txt)
  for _ in $(seq 20); do
    xdotool type --delay 100 7
    xdotool key --delay 100 BackSpace
  done
  sleep 0.5
  kill -TERM "$program"
  wait "$program" || true
  program=""

  tail -n +"$((start_line + 1))" log.txt | awk '
    /^racetime: key at/ { if (pending == "") pending = $4; next }
    /^racetime: present at/ {
      at = $4; took = $6; presents++; cost += took
      if (took > maxCost) maxCost = took
      if (pending != "") {
        latency = at + took - pending; keys++; total += latency
        if (latency > maxLatency) maxLatency = latency
        pending = ""
      }
    }
    END {
      if (presents == 0 || keys == 0) { print "no presents logged"; exit 1 }
      printf "  one present: %.2f ms on average, %.2f ms at most (%d presents)\n", cost / presents / 1e6, maxCost / 1e6, presents
      printf "  key to picture presented: %.2f ms on average, %.2f ms at most (%d keys)\n", total / keys / 1e6, maxLatency / 1e6, keys
    }'
}

for path in gpu cpu; do measure "$path"; done
