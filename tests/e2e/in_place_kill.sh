#!/usr/bin/env bash
# A race's result written into the car file in place (its folder takes no new
# file), the program killed between its two records by strace's fault
# injection: the note kept first in the user's state folder lets the next run
# of racetime, or of racetime-cars, complete the result before it reads the
# file, so that the file ends with both cars' new counts or neither. Cars
# that are neighbours in the file go in one write.
# Usage: bash in_place_kill.sh <racetime binary> <source dir>
set -euo pipefail
racetime=$(realpath "$1")
cars=$(dirname "$racetime")/racetime-cars
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v strace >/dev/null 2>&1 || {
  echo "SKIPPED: strace is not installed"
  exit 77
}
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
cd "$work"

# The superuser may write any folder: as root the runs are made as nobody,
# of copies of the programs in the work folder, which that user may enter (the
# build may lie in a folder of root's alone, as in a clone under mktemp -d).
as_user=()
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  mkdir programs
  cp "$racetime" "$cars" programs/
  racetime=$work/programs/$(basename "$racetime")
  cars=$work/programs/$(basename "$cars")
  "${as_user[@]}" test -x "$racetime" || {
    echo "SKIPPED: the superuser cannot run the programs as nobody"
    exit 77
  }
fi
run() { "${as_user[@]}" env XDG_STATE_HOME="$work/state" "$@"; }
# Under strace; a sanitized build's leak checker cannot run under ptrace.
traced() {
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" run strace -f -qq "$@"
}

mkdir cars state traces
"$cars" --file samples.ref new --samples 2>/dev/null
cp samples.ref cars/CARS.REF
if [ "$(id -u)" = 0 ]; then chown 65534:65534 cars/CARS.REF state traces; fi
chmod 666 cars/CARS.REF
chmod 555 cars
cd cars

# The race of cars 1 and 3, whole, under strace: its writes, and the file it
# leaves.
race='S1{Enter}S3{Enter}xx{at 40}xE'
traced -o ../traces/writes.txt -e trace=pwrite64 "$racetime" --headless --keys "$race" 2>../err.txt ||
  fail "the race ended with $?: $(cat ../err.txt)"
cp CARS.REF ../full.ref
cmp -s ../full.ref ../samples.ref && fail "the race recorded nothing"
grep -q 'written into CARS.REF in place' ../err.txt || fail "the result was not written in place: $(cat ../err.txt)"
[ -z "$(ls ../state/racetime)" ] || fail "a note was left by a whole write: $(ls ../state/racetime)"
# The write of car 2's record: the second of the two records, after the note's.
second=$(grep -n '^[0-9]* *pwrite64(' ../traces/writes.txt | grep -n ', 116, 232) = 116' | cut -d: -f1)
[ -n "$second" ] || fail "no write of record 3: $(cat ../traces/writes.txt)"

# Killed there, then opened again by each program in turn.
for next in racetime racetime-cars; do
  cp ../samples.ref CARS.REF
  status=0
  traced -o /dev/null -e trace=pwrite64 -e inject=pwrite64:signal=SIGKILL:when="$second" \
    "$racetime" --headless --keys "$race" 2>/dev/null || status=$?
  [ "$status" = 137 ] || fail "the race was not killed at its second record (status $status)"
  cmp -s -n 232 CARS.REF ../full.ref || fail "car 1's record is not written"
  cmp -s -i 232 CARS.REF ../samples.ref || fail "car 2's record was written though the write was killed"
  [ -n "$(ls ../state/racetime)" ] || fail "no note of the result cut short"
  if [ "$next" = racetime ]; then
    run "$racetime" --headless --keys E 2>../err.txt || fail "the next racetime ended with $?: $(cat ../err.txt)"
    expected="racetime: the result of a race that was cut short as it was written into CARS.REF is complete now"
  else
    run "$cars" list >/dev/null 2>../err.txt || fail "the next racetime-cars ended with $?: $(cat ../err.txt)"
    expected="racetime-cars: the result of a race that was cut short as it was written into CARS.REF is complete now"
  fi
  grep -qx "$expected" ../err.txt || fail "$next did not say it completed the result: $(cat ../err.txt)"
  cmp -s CARS.REF ../full.ref || fail "$next did not complete the result"
  [ -z "$(ls ../state/racetime)" ] || fail "$next left the note"
done

# Neighbours (cars 1 and 2): both records in one write.
cp ../samples.ref CARS.REF
traced -o ../traces/writes.txt -e trace=pwrite64 "$racetime" --headless --keys 'S1{Enter}S2{Enter}xx{at 40}xE' \
  2>/dev/null
grep -q ', 232, 0) = 232' ../traces/writes.txt || fail "the neighbours' records were not written at once: $(cat ../traces/writes.txt)"
! grep -q ', 116, [0-9]*) = 116' ../traces/writes.txt || fail "a record of the neighbours was written alone"
echo "in_place_kill: a result killed between its records is completed by the next racetime and racetime-cars"
