#!/usr/bin/env bash
# The real binary, headless, recording: a GIF that giflib reads back, whose
# size follows --record-scale; a path that cannot be written, a read-only
# file or a disk that fills up is said once, the run goes on and ends with
# status 4 (a run-time error keeps its 1).
# Usage: bash record_gif.sh <racetime binary> <source dir> <gif_frames binary>
set -euo pipefail
racetime=$1
gif_frames=$3
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$racetime" --headless --keys 'TH{Esc}{at 5}E' --record run.gif 2>err.txt || fail "exit status $? with --record"
[ ! -s err.txt ] || fail "a recording that worked said: $(cat err.txt)"
read -r size frames hundredths < <("$gif_frames" run.gif) || fail "run.gif is no complete GIF"
[ "$size" = 640x200 ] || fail "the recording is $size"
[ "$frames" -gt 10 ] || fail "only $frames frames"
# The first picture is at 0 and E is pressed at virtual second 5: the
# program ends a moment later.
[ "$hundredths" -ge 500 ] && [ "$hundredths" -le 520 ] ||
  fail "the delays add up to $hundredths hundredths, not about 500"

"$racetime" --headless --keys E --record scaled.gif --record-scale 3
read -r size _ _ < <("$gif_frames" scaled.gif)
[ "$size" = 1920x1400 ] || fail "--record-scale 3 gave $size"

# A relative path means the folder the program was started from.
"$racetime" --headless --keys E --data-dir data --record here.gif
"$gif_frames" here.gif >/dev/null || fail "--record with --data-dir did not write here.gif"
[ ! -e data/here.gif ] || fail "--record wrote into the data folder"

set +e
"$racetime" --headless --keys E --record x.gif --record-scale 11 2>err.txt; status=$?
set -e
[ "$status" -eq 2 ] || fail "--record-scale 11 gave $status"

# A folder that is not there: one message, the run goes on, and its status
# says that an output was lost.
set +e
"$racetime" --headless --keys E --record missing/run.gif 2>err.txt; status=$?
set -e
[ "$status" -eq 4 ] || fail "exit status $status for an unwritable path"
[ "$(cat err.txt)" = "racetime: cannot record into missing/run.gif: no such file or directory" ] ||
  fail "unexpected message: $(cat err.txt)"

# A read-only file is not replaced.
printf 'kept' > ro.gif && chmod 0444 ro.gif
set +e
"$racetime" --headless --keys E --record ro.gif 2>err.txt; status=$?
set -e
[ "$status" -eq 4 ] || fail "exit status $status for a read-only recording"
[ "$(cat err.txt)" = "racetime: cannot record into ro.gif: read-only file" ] || fail "unexpected message: $(cat err.txt)"
[ "$(cat ro.gif)" = kept ] && [ "$(stat -c %a ro.gif)" = 444 ] || fail "the read-only file was replaced"

# A full disk: one message, and the run goes on to its end. Without
# /dev/full the other checks still run, and the test then counts as skipped.
no_full_disk=""
if [ -e /dev/full ]; then
  set +e
  "$racetime" --headless --keys 'TH{Esc}{at 5}E' --record /dev/full --shots full 2>err.txt; status=$?
  set -e
  [ "$status" -eq 4 ] || fail "exit status $status when the disk is full"
  [ "$(grep -c 'the recording stopped: /dev/full: no space left on device' err.txt)" = 1 ] ||
    fail "not one message for a full disk: $(cat err.txt)"
  [ -s full/final.png ] || fail "the run did not go on to its end"
else
  no_full_disk=yes
fi

# A run-time error keeps its status 1 with a recording, finished or not.
mkdir readonly && cd readonly
printf '%116s' '' > CARS.REF && chmod a-w CARS.REF
set +e
"$racetime" --headless --keys E --record error.gif 2>err.txt; status=$?
"$racetime" --headless --keys E --record missing/error.gif 2>err2.txt; status2=$?
set -e
[ "$status" -eq 1 ] || fail "a run-time error with a recording gave $status"
[ "$status2" -eq 1 ] || fail "a run-time error with an unwritable recording gave $status2"
"$gif_frames" error.gif >/dev/null || fail "the recording of a run-time error is no complete GIF"
grep -q 'cannot record into missing/error.gif' err2.txt || fail "no message: $(cat err2.txt)"
if [ -n "$no_full_disk" ]; then
  echo "SKIPPED: a full disk, as there is no /dev/full; the other checks passed"
  exit 77
fi
echo "record_gif: recordings read back; failures said once, with their exit statuses"
