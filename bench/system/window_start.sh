#!/usr/bin/env bash
# The time from the program's start to its first picture in the window,
# under Xvfb, for each present path (RACETIME_PRESENT=gpu, then cpu): each
# start is timed from just before the program is executed (bash's clock) to
# the end of its first present (from the RACETIME_PRESENT_LOG lines: the
# clock's 0 in Unix time, the present's moment and length), and the program's
# CPU time by then (all its threads; less at the mercy of a busy machine than
# the wall time); prints the medians and the range of the starts.
# Usage: bash bench/system/window_start.sh [racetime binary] [starts]   (default build/racetime, 9)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
binary=$(realpath "${1:-$here/build/racetime}")
starts=${2:-9}
. "$here/tests/support/xvfb_session.bash"

cd "$work"
for path in gpu cpu; do
  times=()
  cpus=()
  for _ in $(seq "$starts"); do
    rm -f launch.txt log.txt
    (
      echo "${EPOCHREALTIME/./}000" >launch.txt
      RACETIME_PRESENT=$path RACETIME_PRESENT_LOG=1 exec "$binary" --window-size 1280x960 2>log.txt
    ) &
    program=$!
    for _ in $(seq 200); do
      grep -q 'present at' log.txt 2>/dev/null && break
      sleep 0.05
    done
    kill -TERM "$program" 2>/dev/null || true
    wait "$program" || true
    program=""
    renderer=$(sed -n 's/^racetime: renderer //p' log.txt | head -1)
    times+=("$(awk -v launch="$(cat launch.txt)" '
      /^racetime: clock 0 at/ { zero = $5 }
      /^racetime: present at/ && !done { first = $4 + $6; done = 1 }
      END { if (zero == "" || first == "") exit 1; printf "%.1f\n", (zero + first - launch) / 1e6 }' log.txt)") ||
      fail "no first present logged: $(cat log.txt)"
    cpus+=("$(awk '/^racetime: present at/ { printf "%.1f\n", $12 / 1e6; exit }' log.txt)")
  done
  cpu=$(printf '%s\n' "${cpus[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
  printf '%s\n' "${times[@]}" | sort -n | awk -v path="$path" -v renderer="$renderer" -v cpu="$cpu" '
    { t[NR] = $1 }
    END { printf "RACETIME_PRESENT=%s (%s): first picture %.1f ms after the start (median of %d; %.1f to %.1f), the program'"'"'s CPU time by then %s ms\n",
            path, renderer, t[int((NR + 1) / 2)], NR, t[1], t[NR], cpu }'
done
