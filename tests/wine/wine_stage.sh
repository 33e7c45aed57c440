#!/usr/bin/env bash
# The Windows build under Wine, beside the Linux build: makes the zip (make
# windows), unpacks it into a folder whose path holds spaces and letters
# outside ASCII, and runs the same things with both builds:
# - a headless race of the first two sample cars: the same shots (PNG and
#   text), tone log, recording and CARS.REF bytes;
# - the editor's commands (new, list, show, add, set, export, import, check,
#   league): the same output, messages, exit statuses and car file bytes;
# - two editors adding cars at once: every car is there afterwards;
# - errors said the same way (a missing key script, a read-only car file),
#   and --user-data in %APPDATA%\racetime, racetime-cars' as racetime's;
# - racetime.exe handing its run to racetime-window.exe under Xvfb: the
#   window shows the list as the Linux window does (compared by colour),
#   and E ends both with status 0; Pause's picture is kept in
#   %APPDATA%\racetime\window.conf.
# Skipped, with the reason, where Wine cannot run here.
# Usage: wine_stage.sh WINDOWS_BUILD LINUX_BUILD   (JOBS, WERROR and NICE for the build)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd -P)
windows_build=$1
linux_build=$(cd "$2" && pwd -P)
started=$SECONDS

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
skip() {
  echo "wine: $* - skipped"
  exit 0
}

for program in racetime racetime-cars racetime-window; do
  [ -x "$linux_build/$program" ] || fail "$linux_build/$program is missing: make build first"
done
if ! "$here/scripts/install-deps" wine; then skip "MinGW-w64 and Wine could not be installed"; fi
command -v wine >/dev/null 2>&1 || skip "Wine is not installed"
# The build at the lower priority of the builds beside tests (NICE).
if ! ${NICE:-} "$here/scripts/build-windows" "$windows_build"; then
  fail "make windows failed"
fi
windows_build=$(cd "$windows_build" && pwd -P)
# shellcheck source=scripts/lib/wine_env.bash
source "$here/scripts/lib/wine_env.bash"
wine_prefix "$windows_build" || skip "Wine cannot make a prefix here"

work=$(mktemp -d)
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  wineserver -k 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

zip=$(ls "$windows_build"/racetime-*-windows-x86_64.zip)
unpacked="$work/Drag Räces ñ 日本"
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
folder=$(ls -d "$unpacked"/racetime-*-windows-x86_64)
for file in racetime.exe racetime-window.exe racetime-cars.exe LICENSE.txt README.md sample-cars/CARS.REF \
  sample-cars/sample-cars.csv licences/SDL2/LICENSE.txt licences/libpng/LICENSE licences/giflib/COPYING \
  licences/zlib/LICENSE docs/usage.md docs/list.png; do
  [ -s "$folder/$file" ] || fail "the zip holds no $file"
done
if wine "$folder/racetime.exe" --version >/dev/null 2>&1; then :; else skip "Wine cannot run the built programs"; fi

# Runs the same command line in two folders, lin/ and win/ of $1, with each
# build: what each printed and its status in out.txt, err.txt, status.txt.
both() {
  local case=$1 program=$2
  shift 2
  mkdir -p "$work/$case/lin" "$work/$case/win"
  local status=0
  (cd "$work/$case/lin" && "$linux_build/$program" "$@" >out.txt 2>err.txt) || status=$?
  echo "$status" >"$work/$case/lin/status.txt"
  status=0
  (cd "$work/$case/win" && wine "$folder/$program.exe" "$@" >out.txt 2>err.txt) || status=$?
  echo "$status" >"$work/$case/win/status.txt"
}
same() {
  local case=$1
  if ! diff -r "$work/$case/lin" "$work/$case/win" >"$work/$case.diff"; then
    head -n 40 "$work/$case.diff" >&2
    fail "$case: the Windows build differs from the Linux build"
  fi
}

# A race of sample cars 1 and 2 on a fresh car file: the menu at 4.8 s, the
# cars chosen, the chart left at 12 s, the race started at 14 s, the result
# left at 60 s, then the list with the counts, and E.
race='{at 6}S{at 6.5}1{at 7}{Enter}{at 7.8}S{at 8.3}2{at 8.8}{Enter}{at 12}x{at 14}x{at 60}x{at 62}E'
both race racetime --headless --keys "$race" --shots shots --tone-log tones.txt --record race.gif
rm -f "$work/race/win/.racetime-lock-CARS.REF"
same race
[ "$(cat "$work/race/win/status.txt")" = 0 ] || fail "race: the Windows build ended with $(cat "$work/race/win/status.txt")"
grep -q 'WON' "$work/race/win/shots/final.txt" "$work/race/win/shots/"0*.txt || fail "race: no result shown"
echo "wine: a headless race gives the Linux build's shots, tone log, recording and CARS.REF"

# The editor, command after command on one car file of each build's.
editor_case=editor
step=0
editor() {
  step=$((step + 1))
  local name
  name=$(printf '%02d' "$step")
  mkdir -p "$work/$editor_case/lin" "$work/$editor_case/win"
  local status=0
  (cd "$work/$editor_case/lin" && "$linux_build/racetime-cars" "$@" >"$name.out" 2>"$name.err") || status=$?
  echo "$status" >"$work/$editor_case/lin/$name.status"
  status=0
  (cd "$work/$editor_case/win" && wine "$folder/racetime-cars.exe" "$@" >"$name.out" 2>"$name.err") || status=$?
  echo "$status" >"$work/$editor_case/win/$name.status"
  cp "$work/$editor_case/lin/CARS.REF" "$work/$editor_case/lin/$name.ref" 2>/dev/null || true
  cp "$work/$editor_case/win/CARS.REF" "$work/$editor_case/win/$name.ref" 2>/dev/null || true
}
editor new --samples
editor list
editor list --json
editor show 3
editor add 'Ködel Spéciale' --trans 2 --road-test 0-30=2.2,0-60=5.1,0-100=12.0
editor add 'Fast One' --trans 5 --times 30=2.5,40=3.6,50=4.9,60=6.4
editor set 27 won=3 lost=1 name='Dürr Wagen'
editor show 27
editor export cars.csv
editor export
editor remove 2
editor import cars.csv
editor check
editor league --scale short --csv
editor league --record
editor reset --all
editor set 99 won=1
editor import missing.csv
editor list
rm -f "$work/editor/win/.racetime-lock-CARS.REF"
same editor
[ "$(cat "$work/editor/win/05.status")" = 0 ] || fail "editor: add failed under Wine: $(cat "$work/editor/win/05.err")"
echo "wine: the editor's $step commands give the Linux build's output, messages, statuses and car file bytes"

# Two editors adding at once: each add waits for the other's lock; every
# car is there afterwards, and nothing else.
writers="$work/writers"
mkdir -p "$writers"
(cd "$writers" && wine "$folder/racetime-cars.exe" new >/dev/null 2>&1)
adds=12
writer() {
  local n
  for ((n = 1; n <= adds; n++)); do
    local status=0
    (cd "$writers" && wine "$folder/racetime-cars.exe" add "Car $1-$n" --trans 1 --times 30=2.5,60=6.0 \
      >/dev/null 2>"$writers/$1.err") || status=$?
    [ "$status" = 0 ] || {
      echo "Car $1-$n: status $status: $(cat "$writers/$1.err")" >"$writers/$1.failed"
      return 1
    }
  done
}
writer A &
first=$!
writer B &
second=$!
wait "$first" || fail "writers: the first editor failed: $(cat "$writers/A.failed")"
wait "$second" || fail "writers: the second editor failed: $(cat "$writers/B.failed")"
listed=$(cd "$writers" && wine "$folder/racetime-cars.exe" list 2>/dev/null | tr -d '\r')
count=$(grep -c 'Car [AB]-' <<<"$listed" || true)
[ "$count" = $((2 * adds)) ] || fail "writers: $count cars of $((2 * adds)) are in the file: $listed"
for who in A B; do
  for ((n = 1; n <= adds; n++)); do grep -q "Car $who-$n " <<<"$listed" || fail "writers: Car $who-$n was lost"; done
done
[ "$(stat -c %s "$writers/CARS.REF")" = $((2 * adds * 116)) ] || fail "writers: the car file is not $((2 * adds)) records"
for left in "$writers"/.racetime-*.tmp; do
  if [[ ${left##*/} =~ ^\.racetime-[a-z0-9]{8}\.tmp$ ]]; then fail "writers: a hidden file was left behind"; fi
done
echo "wine: two editors adding $adds cars each at once lose none"

# Errors, said the same way by both.
both missing racetime --headless --keys-file 'no such keys.txt'
same missing
mkdir -p "$work/readonly/lin" "$work/readonly/win"
for side in lin win; do
  printf '%116s' '' >"$work/readonly/$side/CARS.REF"
  chmod a-w "$work/readonly/$side/CARS.REF"
done
both readonly racetime --headless --keys E --shots shots
same readonly
[ "$(cat "$work/readonly/win/status.txt")" = 1 ] || fail "readonly: a read-only car file gave $(cat "$work/readonly/win/status.txt")"
echo "wine: a missing key script and a read-only car file are said as on Linux"

# --user-data: %APPDATA%\racetime, made when missing.
appdata=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
appdata_unix=$(winepath -u "$appdata" 2>/dev/null)
rm -rf "$appdata_unix/racetime"
(cd "$work" && wine "$folder/racetime.exe" --headless --keys E --user-data) ||
  fail "--user-data ended with status $?"
cmp -s "$appdata_unix/racetime/CARS.REF" "$folder/sample-cars/CARS.REF" ||
  fail "--user-data made no CARS.REF of the sample cars in $appdata_unix/racetime"
printf '%s\n' "wine: --user-data works in %APPDATA%\\racetime ($appdata)"

# racetime-cars takes the same folder: --user-data lists its cars, and a
# missing car file elsewhere says where they are.
listed=$(wine "$folder/racetime-cars.exe" --user-data list 2>&1 | tr -d '\r')
expected=$(cd "$folder/sample-cars" && wine ../racetime-cars.exe list 2>&1 | tr -d '\r')
if [ -z "$listed" ] || [ "$listed" != "$expected" ]; then fail "racetime-cars --user-data listed: $listed"; fi
mkdir -p "$work/no-cars"
(cd "$work/no-cars" && wine "$folder/racetime-cars.exe" list >/dev/null 2>err.txt) && fail "a missing car file was listed"
grep -qF "your menu's cars are in $appdata\\racetime: racetime-cars --user-data list" "$work/no-cars/err.txt" ||
  fail "a missing car file: $(cat "$work/no-cars/err.txt")"
echo "wine: racetime-cars --user-data lists those cars; a missing car file names their folder"

# The window, under Xvfb: racetime.exe hands the run to racetime-window.exe
# found beside it; the list it shows is the Linux window's, colour by colour.
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "wine: Xvfb is not installed: the window's test - skipped"
else
  mkfifo "$work/display"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 3>"$work/display" &
  xvfb=$!
  number=""
  read -r -t 20 number <"$work/display" || true
  [ -n "$number" ] || fail "Xvfb did not start: $(tail -n 5 "$work/xvfb.log")"
  export DISPLAY=":$number"
  # Wine's desktop, made by the first program of its server, is made anew on
  # this display: the runs before had none.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  # The window of 1280 x 960 that `xdotool search` finds with the arguments
  # after the first, the file that holds the program's standard error.
  find_window() {
    local errors=$1 id
    shift
    for _ in $(seq 300); do
      for id in $(xdotool search --onlyvisible "$@" 2>/dev/null || true); do
        if xdotool getwindowgeometry "$id" 2>/dev/null | grep -q 'Geometry: 1280x960$'; then
          echo "$id"
          return 0
        fi
      done
      sleep 0.1
    done
    fail "no window came: $(cat "$errors")"
  }
  # The window's picture once it shows the list: sampled at pixel centres
  # back to 640 x 200, the headless shot of the list (within 30 s).
  list_shot() {
    local differing=unknown
    for _ in $(seq 150); do
      import -window "$1" "$2"
      convert "$2" -sample '640x200!' "$2.sampled.png"
      differing=$(compare -metric AE "$2.sampled.png" "$work/window/list/shots/final.png" null: 2>&1 || true)
      [ "$differing" = 0 ] && return 0
      sleep 0.2
    done
    fail "window: $2 never showed the list (last $differing pixels off)"
  }
  mkdir -p "$work/window/list"
  cp "$work/race/lin/CARS.REF" "$work/window/list/"
  (cd "$work/window/list" && "$linux_build/racetime" --headless --shots shots >/dev/null)
  for side in lin win; do
    mkdir -p "$work/window/$side"
    cp "$work/race/lin/CARS.REF" "$work/window/$side/"
  done
  # One window at a time, so that neither covers the other: each shows the
  # list, then E ends it with status 0.
  show_list_and_end() {
    local side=$1 program=$2 id status=0
    shift 2
    if [ "$side" = lin ]; then
      id=$(find_window "$work/window/lin/err.txt" --pid "$program" --name '^racetime$')
    else
      id=$(find_window "$work/window/win/err.txt" --classname '^racetime-window\.exe$')
    fi
    list_shot "$id" "$work/window/$side.png"
    xdotool windowfocus --sync "$id"
    # Pause takes the next picture, which the Windows window keeps in
    # %APPDATA%\racetime\window.conf as it closes.
    if [ "$side" = win ]; then xdotool key --delay 50 Pause; fi
    xdotool type --delay 50 E
    wait "$program" || status=$?
    [ "$status" = 0 ] || fail "window: the $side window ended with $status: $(cat "$work/window/$side/err.txt")"
  }
  (cd "$work/window/lin" && SDL_AUDIODRIVER=dummy exec "$linux_build/racetime" --window-size 1280x960 2>err.txt) &
  show_list_and_end lin $!
  (cd "$work/window/win" && SDL_AUDIODRIVER=dummy exec wine "$folder/racetime.exe" --window-size 1280x960 2>err.txt) &
  show_list_and_end win $!
  differing=$(compare -metric AE "$work/window/lin.png" "$work/window/win.png" null: 2>&1 || true)
  if [ "$differing" != 0 ]; then
    keep=$(mktemp -d /tmp/racetime-wine-window-XXXXXX)
    cp "$work/window/lin.png" "$work/window/win.png" "$keep/"
    fail "window: the Windows window differs from the Linux window in $differing pixels; pictures in $keep"
  fi
  grep -qx 'picture = sharp' "$appdata_unix/racetime/window.conf" ||
    fail "window: Pause was not kept in %APPDATA%\\racetime\\window.conf: $(cat "$appdata_unix/racetime/window.conf" 2>&1)"
  echo "wine: racetime.exe hands its run to racetime-window.exe, whose list is the Linux window's; E ends it with 0"
  printf '%s\n' 'wine: the picture Pause took is kept in %APPDATA%\racetime\window.conf'
fi

echo "wine: the Windows build under Wine, from \"$unpacked\": passed in $((SECONDS - started)) s"
