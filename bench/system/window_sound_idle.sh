#!/usr/bin/env bash
# The window's cost with a real sound device, measured under Xvfb against a
# PulseAudio server of its own that plays into a null sink (installed from
# Debian when missing and apt-get can): CPU time of the program and of the
# sound server over 10 s at the command menu, after the title's tones have
# ended; then the same over the 10 s after the sound switch's tones (key T
# twice: off, then on with its three rising tones); and the number of streams
# the program has open in the server at the menu, as the tones sound and
# after them.
# Usage: bash bench/system/window_sound_idle.sh [racetime binary]   (default build/racetime)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
binary=$(realpath "${1:-$here/build/racetime}")

if ! command -v pulseaudio >/dev/null 2>&1 || ! command -v pactl >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if command -v apt-get >/dev/null 2>&1; then
    echo "window_sound_idle: installing pulseaudio and pulseaudio-utils"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq pulseaudio pulseaudio-utils >/dev/null
  else
    echo "SKIP: no pulseaudio and no apt-get to install it"
    exit 0
  fi
fi
. "$here/tests/support/xvfb_session.bash"

# The server in a folder of its own, so that a desktop's own sound server
# is neither used nor disturbed.
mkdir -p "$work/run" "$work/home"
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
export PULSE_SERVER="unix:$work/run/pulse/native"
unset PIPEWIRE_REMOTE
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=stderr \
  -L "module-null-sink sink_name=bench" -L "module-native-protocol-unix" 2>"$work/pulse.txt" &
server=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
pactl info >/dev/null 2>&1 || fail "the sound server did not start: $(cat "$work/pulse.txt")"
stop_server() { kill "$server" 2>/dev/null || true; }
trap 'stop_server; cleanup' EXIT

cd "$work"
SDL_AUDIODRIVER=pulseaudio RACETIME_PRESENT_LOG=1 "$binary" --window-size 1280x960 2>log.txt &
program=$!
window=$(find_window "$program" log.txt)
xdotool windowfocus --sync "$window"
wait_for_menu log.txt
grep -q 'not heard' log.txt && fail "the program found no sound device: $(cat log.txt)"

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# CPU of the program and of the server over 10 s, as percent of one core.
measure() {
  local program_before server_before
  program_before=$(cpu_ticks "$program")
  server_before=$(cpu_ticks "$server")
  sleep 10
  awk -v p=$(($(cpu_ticks "$program") - program_before)) -v s=$(($(cpu_ticks "$server") - server_before)) \
    -v hz="$ticks_per_second" -v what="$1" \
    'BEGIN { printf "%s: the program %.2f%% of one core, the sound server %.2f%%\n", what, p / hz * 10, s / hz * 10 }'
}
streams() { pactl list short sink-inputs | wc -l; }
echo "streams playing into the server at the menu: $(streams)"
measure "idle at the menu"
xdotool type --delay 300 TT
echo "streams playing into the server as the tones sound: $(streams)"
measure "the 10 s after the sound switch's tones"
echo "streams playing into the server after them: $(streams)"

kill -TERM "$program"
wait "$program" || true
program=""
grep 'racetime: ' log.txt | grep -v -e 'present at' -e 'key at' -e 'renderer' -e 'clock 0' || true
