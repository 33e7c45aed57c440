#!/usr/bin/env bash
# --data-dir and --user-data on the real binary: the car file in the data
# folder, outputs where they were typed, and folders that cannot be made or
# written refused with status 2 and a message.
# Usage: bash data_folder.sh <racetime binary> <source dir>
set -euo pipefail
racetime=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$racetime" --headless --keys 'E' --data-dir 'cars/a b' --shots shots --tone-log tones.txt ||
  fail "a run with --data-dir ended with $?"
[ "$(stat -c %s 'cars/a b/CARS.REF')" -eq $((26 * 116)) ] || fail "no sample car file in the data folder"
[ ! -e CARS.REF ] || fail "a CARS.REF in the folder the program was started from"
[ -s shots/final.png ] && [ -s tones.txt ] || fail "the shots or the tone log are not where they were typed"
[ "$(ls -A 'cars/a b')" = CARS.REF ] || fail "the data folder holds more than CARS.REF: $(ls -A 'cars/a b')"

# An existing car file in the data folder is the one used, and kept.
printf '%-116s' 'Only Car' > 'cars/a b/CARS.REF'
"$racetime" --headless --keys 'E' --data-dir "$work/cars/a b" --shots again
grep -q 'Only Car' again/final.txt || fail "the data folder's car file was not the one listed"
[ "$(stat -c %s 'cars/a b/CARS.REF')" -eq 116 ] || fail "the data folder's car file changed"

env -u XDG_DATA_HOME HOME="$work/home" "$racetime" --headless --keys 'E' --user-data
[ -s home/.local/share/racetime/CARS.REF ] || fail "--user-data without XDG_DATA_HOME"
XDG_DATA_HOME="$work/xdg" HOME="$work/home2" "$racetime" --headless --keys 'E' --user-data
[ -s xdg/racetime/CARS.REF ] && [ ! -e home2 ] || fail "--user-data with XDG_DATA_HOME"

touch plain-file
cases=(
  "--data-dir plain-file|--data-dir: plain-file is not a folder"
  "--data-dir plain-file/sub|--data-dir: cannot make the folder plain-file/sub: Not a directory"
  "--data-dir /proc|--data-dir: cannot write in the folder /proc: "
  "--data-dir x --user-data|--data-dir and --user-data both name the folder to work in"
)
for case in "${cases[@]}"; do
  args=${case%%|*}
  message=${case#*|}
  set +e
  # shellcheck disable=SC2086
  "$racetime" --headless --keys E $args 2>err.txt
  status=$?
  set -e
  [ "$status" -eq 2 ] || fail "$args: status $status"
  grep -qF -- "$message" err.txt || fail "$args: message $(cat err.txt)"
done
set +e
env -u XDG_DATA_HOME -u HOME "$racetime" --headless --keys E --user-data 2>err.txt
status=$?
set -e
[ "$status" -eq 2 ] && grep -q 'neither XDG_DATA_HOME nor HOME' err.txt || fail "--user-data without HOME: $status"
[ ! -e x ] && [ ! -e CARS.REF ] || fail "a refused command line left files behind"
echo "data folder: all checks passed"
