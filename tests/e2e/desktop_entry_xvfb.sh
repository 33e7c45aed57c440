#!/usr/bin/env bash
# The window started as the installed desktop entry starts it, under Xvfb:
# its car file lands in the user's data folder ($XDG_DATA_HOME/racetime, or
# ~/.local/share/racetime without it), made when missing, and not in the
# folder it was started from.
# Usage: bash desktop_entry_xvfb.sh <racetime binary> <source dir>
set -euo pipefail
binary=$(realpath "$1")
build=$(dirname "$binary")
. "$2/tests/e2e/xvfb_session.bash"
. "$2/tests/e2e/install_manifest.bash"
trap 'put_back_manifest; cleanup' EXIT

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
entry="$work/root/usr/share/applications/racetime.desktop"
command_line=$(sed -n 's/^Exec=//p' "$entry")
[ -n "$command_line" ] || fail "no Exec line in the desktop entry"
export PATH="$work/root/usr/bin:$PATH"

# Starts the entry's command in folder $2 with the environment $3...; $1
# names the run. Both runs go side by side, as the title takes seconds.
pids=()
start_entry() {
  local name=$1 start=$2
  shift 2
  mkdir -p "$start"
  (cd "$start" && exec env "$@" $command_line 2>"$work/$name.stderr") &
  pids+=($!)
}

# Waits for CARS.REF in data folder $3 of run $1 (pid $4), started in $2,
# then ends that window with SIGTERM.
check_entry() {
  local name=$1 start=$2 data=$3 pid=$4
  find_window "$pid" "$work/$name.stderr" >/dev/null
  for _ in $(seq 200); do
    [ -s "$data/CARS.REF" ] && break
    kill -0 "$pid" 2>/dev/null || fail "$name: the program ended early: $(cat "$work/$name.stderr")"
    sleep 0.1
  done
  [ -s "$data/CARS.REF" ] || fail "$name: no CARS.REF in $data within 20 s: $(cat "$work/$name.stderr")"
  [ "$(stat -c %s "$data/CARS.REF")" -eq $((26 * 116)) ] || fail "$name: CARS.REF does not hold the 26 sample cars"
  [ ! -e "$start/CARS.REF" ] || fail "$name: a CARS.REF in the folder it was started from"
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "$name: status $status after SIGTERM: $(cat "$work/$name.stderr")"
}

start_entry xdg "$work/start1" XDG_DATA_HOME="$work/xdg" HOME="$work/home1"
start_entry home "$work/start2" -u XDG_DATA_HOME HOME="$work/home2"
check_entry xdg "$work/start1" "$work/xdg/racetime" "${pids[0]}"
check_entry home "$work/start2" "$work/home2/.local/share/racetime" "${pids[1]}"
[ ! -e "$work/home1/.local" ] || fail "xdg: made a folder under HOME although XDG_DATA_HOME was set"
echo "desktop_entry_xvfb: '$command_line' keeps CARS.REF in \$XDG_DATA_HOME/racetime and ~/.local/share/racetime"
