# Sourced by the window tests: starts Xvfb on a free display in a temporary
# folder `work` and stops both again at exit. Skips the test (status 0) when
# Xvfb is not installed; the other tools are required.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed (scripts/install-deps installs it)"
  exit 0
fi
for tool in xdotool import convert compare; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps installs it)"
done

work=$(mktemp -d)
xvfb=""
program=""
cleanup() {
  if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# Under the sanitizers: the system libraries SDL loads for a window (D-Bus,
# the GL driver, unloaded again at exit) keep allocations to the end, which
# the leak checker would report as the program's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The id of the program's window, once it is mapped (within 10 s).
find_window() {
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --pid "$1" --name '^racetime$' 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$1" 2>/dev/null || fail "the program ended before its window opened"
    sleep 0.1
  done
  fail "no window within 10 s"
}
