#!/usr/bin/env bash
# One car file for the menu and the terminal, in a home folder of the test's
# own: racetime --user-data (the desktop menu's racetime) races two cars;
# racetime-cars --user-data lists their new counts; racetime-cars in the home
# folder, where there is no CARS.REF, names the user's folder and how to
# reach it; --data-dir means the same folder to both programs, by the same
# rules.
# Usage: bash user_data_cars.sh <racetime binary> <source dir>
set -euo pipefail
racetime=$(realpath "$1")
cars="$(dirname "$racetime")/racetime-cars"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
home="$work/home"
mkdir -p "$home"
cd "$home"
as_user() { env -u XDG_DATA_HOME HOME="$home" "$@"; }

# The race: sample cars 1 and 2, the first the winner.
as_user "$racetime" --headless --user-data --keys 'S1{Enter}S2{Enter}xxxE' || fail "the race ended with status $?"
[ -s "$home/.local/share/racetime/CARS.REF" ] || fail "no car file in ~/.local/share/racetime"
[ ! -e "$home/CARS.REF" ] || fail "the race made a CARS.REF in the folder it was started from"
as_user "$cars" --user-data list >list.txt || fail "racetime-cars --user-data list: status $?"
grep -qE '^ +1  Buick Grand National +4/sp Auto +1 +0 ' list.txt || fail "car 1's counts: $(head -3 list.txt)"
grep -qE '^ +2  Buick Regal GS +5/sp Auto +0 +1 ' list.txt || fail "car 2's counts: $(head -4 list.txt)"

# In the home folder, with no CARS.REF there.
status=0
as_user "$cars" list >/dev/null 2>err.txt || status=$?
[ "$status" = 1 ] || fail "racetime-cars list without a car file: status $status"
expected="racetime-cars: cannot read CARS.REF: no such file; your menu's cars are in ~/.local/share/racetime: racetime-cars --user-data list"
[ "$(cat err.txt)" = "$expected" ] || fail "the message: $(cat err.txt)"
[ ! -e "$home/CARS.REF" ] || fail "racetime-cars list made a CARS.REF"

# XDG_DATA_HOME moves the folder for both.
XDG_DATA_HOME="$work/xdg" HOME="$home" "$racetime" --headless --user-data --keys E
XDG_DATA_HOME="$work/xdg" HOME="$home" "$cars" --user-data list | grep -q 'Buick Grand National *4/sp Auto *0 *0' ||
  fail "racetime-cars --user-data with XDG_DATA_HOME does not read \$XDG_DATA_HOME/racetime"
status=0
XDG_DATA_HOME="$work/xdg" HOME="$home" "$cars" list 2>err.txt || status=$?
grep -qF "your menu's cars are in $work/xdg/racetime: racetime-cars --user-data list" err.txt ||
  fail "with XDG_DATA_HOME elsewhere: $(cat err.txt)"

# --data-dir: the same folder, made by the same rules, refused alike.
as_user "$cars" --data-dir "cars/a b" new --samples 2>/dev/null || fail "racetime-cars --data-dir DIR new: status $?"
as_user "$racetime" --headless --data-dir "cars/a b" --shots shots --keys E
grep -q 'Buick Grand National' shots/final.txt || fail "racetime does not list the cars racetime-cars made in the folder"
touch plain-file
for program in "$racetime --headless --keys E" "$cars list"; do
  status=0
  # shellcheck disable=SC2086
  as_user $program --data-dir plain-file 2>err.txt || status=$?
  [ "$status" = 2 ] && grep -qF -- "--data-dir: plain-file is not a folder" err.txt ||
    fail "$program --data-dir plain-file: status $status, $(cat err.txt)"
done
status=0
as_user "$cars" --user-data --file other.ref list 2>err.txt || status=$?
[ "$status" = 2 ] && grep -qF -- "--file, --data-dir and --user-data each name the car file: give one of them" err.txt ||
  fail "--user-data with --file: status $status, $(cat err.txt)"
status=0
env -u XDG_DATA_HOME -u HOME "$cars" --user-data list 2>err.txt || status=$?
[ "$status" = 2 ] && grep -qF 'neither XDG_DATA_HOME nor HOME names a folder' err.txt ||
  fail "--user-data without HOME: status $status, $(cat err.txt)"
echo "user_data_cars: racetime --user-data and racetime-cars --user-data share ~/.local/share/racetime; the editor points there"
