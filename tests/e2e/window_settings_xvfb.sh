#!/usr/bin/env bash
# The window's settings stay from one run to the next, under Xvfb: a window
# resized, switched to sharp (Pause) and to full screen (Alt+Enter) comes back
# so when started with no flags; flags win for their run alone; mute kept in
# window.conf is given back; a bad line is one message and its setting's
# default.
# (Xvfb has no window manager to make a window fill the screen: full screen
# is seen in what the window keeps as it ends, left as it came.)
# Usage: bash window_settings_xvfb.sh <racetime binary> <source dir>
set -euo pipefail
binary=$(realpath "$1")
. "$2/tests/e2e/xvfb_session.bash"
conf="$XDG_CONFIG_HOME/racetime/window.conf"
cd "$work"

# Starts the program with flags $@, into log.txt; sets program and window.
start() {
  RACETIME_PRESENT_LOG=1 "$binary" "$@" 2>log.txt &
  program=$!
  window=$(find_window "$program" log.txt)
  wait_for_renderer log.txt
  xdotool windowfocus --sync "$window"
}

# Presses Pause and waits for the picture mode it takes, $1.
next_picture() {
  xdotool key Pause
  for _ in $(seq 50); do
    grep -q "^racetime: picture $1" log.txt && return 0
    sleep 0.1
  done
  fail "Pause did not take the picture $1: $(cat log.txt)"
}

# Ends the program as closing the window would, in order.
stop() {
  kill -TERM "$program"
  local status=0
  wait "$program" || status=$?
  program=""
  [ "$status" = 0 ] || fail "status $status at the end: $(cat log.txt)"
}

size_of() { xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p'; }

# Waits until the window is $1 (WxH).
wait_for_size() {
  for _ in $(seq 100); do
    [ "$(size_of)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the window is $(size_of), not $1"
}

picture_said() { sed -n 's/^racetime: renderer .*, picture //p' log.txt; }

# The settings file holds line $1.
kept() { grep -qx -- "$1" "$conf" || fail "window.conf lacks '$1': $(cat "$conf" 2>/dev/null)"; }

# A first run: the size chosen from the desktop, resized, sharp.
start
wait_for_size 1280x960
[ "$(picture_said)" = smooth ] || fail "the first window's picture: $(picture_said)"
xdotool windowsize --sync "$window" 1000 750
next_picture sharp
stop
kept "size = 1000x750"
kept "picture = sharp"
if grep -q '^fullscreen\|^mute' "$conf"; then fail "settings the window never changed were written: $(cat "$conf")"; fi

# Started with no flags, it comes back so; then full screen.
start
wait_for_size 1000x750
[ "$(picture_said)" = sharp ] || fail "the window came back with the picture $(picture_said)"
xdotool key alt+Return
sleep 0.5
stop
kept "fullscreen = yes"
kept "size = 1000x750"

# The flags win for their run, and leave what is kept as it was; it came
# back full screen (it writes nothing: nothing was changed).
cp "$conf" before.conf
start --picture scanlines --window-size 800x600
wait_for_size 800x600
[ "$(picture_said)" = scanlines ] || fail "--picture scanlines gave the picture $(picture_said)"
stop
cmp -s before.conf "$conf" || fail "a run's flags were kept: $(cat "$conf")"

# Out of full screen again, at the size kept.
start
xdotool key alt+Return
sleep 0.5
stop
kept "fullscreen = no"
kept "size = 1000x750"

# Mute kept: the tones are not to be heard, so the missing audio device is
# not said; without it, it is (once the title's first tone is due).
no_device='the tones keep their timing but are not heard'
start
for _ in $(seq 100); do grep -q "$no_device" log.txt && break; sleep 0.1; done
stop
grep -q "$no_device" log.txt || fail "without mute the missing audio device was not said: $(cat log.txt)"
echo "mute = yes" >>"$conf"
start
sleep 3
stop
if grep -q "$no_device" log.txt; then fail "mute = yes was not given back: $(cat log.txt)"; fi

# Bad lines: one message each, their settings' defaults, the others given
# back; the file is left as the user wrote it.
printf 'size = 10x10\nvolume = 11\npicture = sharp\n' >"$conf"
cp "$conf" before.conf
start
wait_for_size 1280x960
[ "$(picture_said)" = sharp ] || fail "the good line's picture: $(picture_said)"
stop
problems=$(grep -c 'window.conf: line' log.txt || true)
[ "$problems" = 2 ] || fail "$problems messages for two bad lines: $(cat log.txt)"
grep -qxF "racetime: $conf: line 1: size: expected WxH from 640x480 to 7680x4320, got \"10x10\"; the line is ignored" log.txt ||
  fail "the bad size's message: $(grep window.conf log.txt)"
grep -qxF "racetime: $conf: line 2: no setting \"volume\" (there are size, fullscreen, mute and picture); the line is ignored" log.txt ||
  fail "the unknown setting's message: $(grep window.conf log.txt)"
cmp -s before.conf "$conf" || fail "a file with bad lines was rewritten though nothing changed: $(cat "$conf")"

# Headless runs neither read nor write it.
rm "$conf"
"$binary" --headless --keys E >/dev/null
[ ! -e "$conf" ] || fail "a headless run wrote window.conf"
echo "window_settings_xvfb: size, full screen, mute and picture kept from one window to the next; flags win; bad lines said"
