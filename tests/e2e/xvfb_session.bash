# Sourced by the window tests: starts Xvfb on a free display in a temporary
# folder `work` and stops both again at exit. Skips the test (status 77,
# which CTest counts as skipped) when Xvfb is not installed; the other tools
# are required.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIPPED: Xvfb is not installed (scripts/install-deps installs it)"
  exit 77
fi
for tool in xdotool xdpyinfo import convert compare; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps installs it)"
done

work=$(mktemp -d)
server_files=$(mktemp -d)  # the display pipe and the server's log, out of the test's way
xvfb=""
program=""
cleanup() {
  if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work" "$server_files"
}
trap cleanup EXIT

# A display number of its own: Xvfb takes the first free one itself (its
# lock file is made atomically, so servers started side by side by other
# tests cannot take the same number) and writes it into the pipe once it
# accepts connections; a server that ends first closes the pipe unwritten.
# -noreset: by default the server resets when its last client leaves, and a
# program started in that moment finds no display.
mkfifo "$server_files/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset >"$server_files/xvfb.log" 2>&1 3>"$server_files/display" &
xvfb=$!
number=""
read -r -t 20 number <"$server_files/display" || true
[ -n "$number" ] && kill -0 "$xvfb" 2>/dev/null || fail "Xvfb did not start: $(tail -n 5 "$server_files/xvfb.log")"
export DISPLAY=":$number"
xdpyinfo >/dev/null 2>&1 || fail "Xvfb on :$number does not answer"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# The window keeps its settings (window.conf) in a folder of the session's
# own: one test's window never opens as another's was left, nor as the
# user's.
export XDG_CONFIG_HOME="$server_files/config"
# Under the sanitizers: the system libraries SDL loads for a window (D-Bus,
# the GL driver, unloaded again at exit) keep allocations to the end, which
# the leak checker would report as the program's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The id of the window of process $1, once it is mapped (within 10 s); $2 is
# the file that holds the program's standard error.
find_window() {
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --pid "$1" --name '^racetime$' 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$1" 2>/dev/null || fail "the program ended before its window opened: $(cat "$2")"
    sleep 0.1
  done
  fail "no window within 10 s: $(cat "$2")"
}

# Waits until the window's title has run and the menu has come, with the
# program's present log ($1, from RACETIME_PRESENT_LOG=1): the picture stops
# changing for longer than the title's longest pause (1.5 s).
wait_for_menu() {
  local presents=-1
  while [ "$presents" != "$(grep -c present "$1" || true)" ]; do
    presents=$(grep -c present "$1" || true)
    sleep 2.5
  done
}

# Waits until the program has said how it draws, in its present log $1 (from
# RACETIME_PRESENT_LOG=1): the window shows before its renderer is made
# (slowly, under the sanitizers).
wait_for_renderer() {
  for _ in $(seq 100); do
    grep -q '^racetime: renderer' "$1" && return 0
    sleep 0.1
  done
  fail "the window did not say how it draws within 10 s: $(cat "$1")"
}

# Ends the program ($program) as closing its window would, and waits for it.
end_program() {
  kill -TERM "$program"
  wait "$program" || true
  program=""
}
