#!/usr/bin/env bash
# The car editor in shell pipelines, as a user types them: an export piped
# into an import gives the same cars; a pipe cut short imports nothing and
# says so; a headless run with no keys says where it stopped.
set -euo pipefail
racetime=$(realpath "$1")
cars=$(dirname "$racetime")/racetime-cars
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cars" new --samples 2>/dev/null
"$cars" new --file other.ref 2>/dev/null
"$cars" export | "$cars" --file other.ref import - 2>err.txt || fail "export | import -: $(cat err.txt)"
cmp -s CARS.REF other.ref || fail "export | import - gave other cars"
grep -qx 'racetime-cars: added 26 cars as records 1 to 26' err.txt || fail "import -: $(cat err.txt)"

# Through sed, as the help says, and into /dev/stdin.
"$cars" export | sed 's/^Yugo GVL,/Yugo GV Plus,/' | "$cars" --file other.ref import /dev/stdin --replace 2>/dev/null
[ "$("$cars" --file other.ref show 3 | sed -n 's/^name *//p')" = "Yugo GV Plus" ] || fail "export | sed | import"

# Cut short inside a row (the tenth car's, three bytes before its end):
# nothing imported, said.
"$cars" export >all.csv
cut=$(($(head -n 11 all.csv | wc -c) - 3))
before=$(md5sum <other.ref)
status=0
head -c "$cut" all.csv | "$cars" --file other.ref import - 2>err.txt || status=$?
[ "$status" -eq 1 ] || fail "a pipe cut short: status $status"
grep -q 'standard input: line .*: the input ends inside this row, before its line end: it was cut short; nothing imported' \
  err.txt || fail "a pipe cut short: $(cat err.txt)"
[ "$(md5sum <other.ref)" = "$before" ] || fail "a pipe cut short changed the car file"

# A writer killed part way (SIGKILL, at the same byte): nothing imported,
# said.
status=0
bash -c '(head -c "$1" all.csv && kill -KILL "$BASHPID") | "$0" --file other.ref import - 2>err.txt' "$cars" \
  "$cut" 2>/dev/null || status=$?
[ "$status" -eq 1 ] || fail "a killed writer: status $status: $(cat err.txt)"
grep -q 'it was cut short; nothing imported' err.txt || fail "a killed writer: $(cat err.txt)"
[ "$(md5sum <other.ref)" = "$before" ] || fail "a killed writer changed the car file"

# A headless run with no keys says where it stopped, and keeps its status.
"$racetime" --headless 2>err.txt || fail "no keys: status $?"
grep -qx 'racetime: no keys left at the first wait for a key; ended' err.txt || fail "no keys: $(cat err.txt)"

# A mistyped command is named with the nearest one.
status=0
"$cars" lst 2>err.txt || status=$?
[ "$status" -eq 2 ] && grep -q '"lst" is no command (did you mean list?)' err.txt || fail "lst: $status $(cat err.txt)"
