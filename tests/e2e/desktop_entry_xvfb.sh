#!/usr/bin/env bash
# The window started as the installed desktop entry starts it, under Xvfb:
# its car file lands in the user's data folder ($XDG_DATA_HOME/racetime, or
# ~/.local/share/racetime without it), made when missing, and not in the
# folder it was started from; the window's class (WM_CLASS) is the entry's
# StartupWMClass, the entry's own name, and its icon (_NET_WM_ICON) is the
# installed icon's picture.
# Usage: bash desktop_entry_xvfb.sh <racetime binary> <source dir>
set -euo pipefail
binary=$(realpath "$1")
build=$(dirname "$binary")
. "$2/tests/support/xvfb_session.bash"
. "$2/tests/e2e/install_manifest.bash"
trap 'put_back_manifest; cleanup' EXIT

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
entry=$(echo "$work"/root/usr/share/applications/*.desktop)
[ -f "$entry" ] || fail "not one desktop entry installed: $entry"
id=$(basename "$entry" .desktop)
command_line=$(sed -n 's/^Exec=//p' "$entry")
[ -n "$command_line" ] || fail "no Exec line in the desktop entry"
read -r -a exec_words <<<"$command_line"
[ "$(sed -n 's/^StartupWMClass=//p' "$entry")" = "$id" ] || fail "the entry's StartupWMClass is not $id"
export PATH="$work/root/usr/bin:$PATH"
# The installed 64 x 64 icon as "R G B A" lines, a pixel a line.
convert "$work/root/usr/share/icons/hicolor/64x64/apps/$id.png" -depth 8 rgba:- | od -An -v -tu1 -w4 |
  awk '{ print $1, $2, $3, $4 }' >"$work/installed-icon-rgba.txt"
[ "$(wc -l <"$work/installed-icon-rgba.txt")" = 4096 ] || fail "the installed 64 x 64 icon could not be read"

# Starts the entry's command in folder $2 with the environment $3...; $1
# names the run. Both runs go side by side, as the title takes seconds.
pids=()
start_entry() {
  local name=$1 start=$2
  shift 2
  mkdir -p "$start"
  (cd "$start" && exec env "$@" "${exec_words[@]}" 2>"$work/$name.stderr") &
  pids+=($!)
}

# Waits for CARS.REF in data folder $3 of run $1 (pid $4), started in $2,
# then ends that window with SIGTERM.
check_entry() {
  local name=$1 start=$2 data=$3 pid=$4
  local window
  window=$(find_window "$pid" "$work/$name.stderr")
  [ "$(xprop -id "$window" WM_CLASS)" = "WM_CLASS(STRING) = \"$id\", \"$id\"" ] ||
    fail "$name: the window's class: $(xprop -id "$window" WM_CLASS)"
  # _NET_WM_ICON: width, height, then a pixel a number, 0xAARRGGBB.
  xprop -id "$window" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= //' | tr -d ' ' | tr ',' '\n' >"$work/$name-icon.txt"
  [ "$(head -2 "$work/$name-icon.txt" | paste -sd x)" = 64x64 ] || fail "$name: no 64 x 64 icon on the window"
  tail -n +3 "$work/$name-icon.txt" | awk '{ printf "%d %d %d %d\n", int($1 / 65536) % 256, int($1 / 256) % 256, $1 % 256, int($1 / 16777216) }' \
    >"$work/$name-icon-rgba.txt"
  cmp -s "$work/$name-icon-rgba.txt" "$work/installed-icon-rgba.txt" ||
    fail "$name: the window's icon is not the installed 64 x 64 icon"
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
echo "desktop_entry_xvfb: '$command_line' keeps CARS.REF in \$XDG_DATA_HOME/racetime and ~/.local/share/racetime;" \
     "its window is of class $id, with the installed icon"
