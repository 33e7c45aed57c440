#!/usr/bin/env bash
# Peak memory (maximum resident set, /usr/bin/time -v) of the inputs that can
# be as large as a user likes:
#  - racetime-cars list (as a table and as JSON), check and set on a 2 GiB
#    sparse car file;
#  - racetime-cars import of 100 MB of CSV: valid cars (from a file and
#    through a pipe), a row of commas, a 50 MB cell;
#  - racetime --headless --keys-file of a 64 MiB key script: plain keys,
#    named and timed keys, and keys all due at one moment.
# The files are made in a folder of their own and removed at the end.
# Usage: bash bench/input_memory.sh [build folder]   (default build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$here/build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

repeat() { # repeat TEXT BYTES FILE: TEXT over and over, BYTES in all, added to FILE
  local text=$1 bytes=$2 file=$3 block=$1
  while [ ${#block} -lt 65536 ]; do block=$block$block; done
  local start
  start=$(stat -c %s "$file" 2>/dev/null || echo 0)
  for _ in $(seq $((bytes / ${#block} + 1))); do printf '%s' "$block"; done >>"$file"
  truncate -s $((start + bytes)) "$file"
}

peak() { # peak LABEL COMMAND...: the command's maximum resident set
  local label=$1
  shift
  /usr/bin/time -v -o time.txt "$@" >/dev/null 2>stderr.txt || true
  local kib status
  kib=$(sed -n 's/.*Maximum resident set size (kbytes): //p' time.txt)
  status=$(sed -n 's/.*Exit status: //p' time.txt)
  printf '%-56s %8.1f MiB  (status %s; %s)\n' "$label" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$status" \
    "$(head -c 100 stderr.txt | tr -d '\n' | LC_ALL=C tr -c '[:print:]' '?')"
}

header="name,trans,won,lost,t30,t40,t50,t60,t70,t80,t90,t100,c9,c10"
row="Buick Grand National,6,0,0,2.4,3.29,4.39,5.8,7.57,9.71,0,0,0,0"
truncate -s 2G sparse.REF
echo "$header" >cars.csv
repeat "$row
" $((100000000 / (${#row} + 1) * (${#row} + 1))) cars.csv
echo "$header" >commas.csv
repeat "," 100000000 commas.csv
echo >>commas.csv
echo "$header" >cell.csv
repeat "A" 50000000 cell.csv
echo ",6,0,0,2,3,4,5,6,7,0,0,0,0" >>cell.csv
: >plain.keys
repeat "x" 67108864 plain.keys
: >timed.keys
repeat "ab{Enter}{at 12.5}x
" 67108800 timed.keys
echo "{Enter}" >>timed.keys
: >due.keys
repeat "{at 0}x" $((67108864 / 7 * 7)) due.keys

cars=$build/racetime-cars
peak "racetime-cars list (2 GiB car file)" "$cars" --file sparse.REF list
peak "racetime-cars list --json (2 GiB car file)" "$cars" --file sparse.REF list --json
peak "racetime-cars check (2 GiB car file)" "$cars" --file sparse.REF check
cp --sparse=always sparse.REF edited.REF
peak "racetime-cars set 1 won=3 (2 GiB car file)" "$cars" --file edited.REF set 1 won=3
rm -f edited.REF
peak "racetime-cars import (100 MB of cars)" "$cars" --file new.REF import cars.csv --replace
rm -f new.REF
# The pipeline's largest process: cat, or the import reading the pipe.
peak "racetime-cars import - (100 MB of cars through a pipe)" \
  bash -c 'cat cars.csv | "$0" --file new.REF import - --replace' "$cars"
rm -f new.REF
peak "racetime-cars import (a row of 100 MB of commas)" "$cars" --file new.REF import commas.csv --replace
peak "racetime-cars import (a 50 MB cell)" "$cars" --file new.REF import cell.csv --replace
peak "racetime --keys-file (64 MiB of plain keys)" "$build/racetime" --headless --max-seconds 5 \
  --data-dir data --keys-file plain.keys
peak "racetime --keys-file (64 MiB of named and timed keys)" "$build/racetime" --headless --max-seconds 5 \
  --data-dir data --keys-file timed.keys
peak "racetime --keys-file (64 MiB of keys all due at 0)" "$build/racetime" --headless --max-seconds 5 \
  --data-dir data --keys-file due.keys
peak "racetime (a run without a key script, for scale)" "$build/racetime" --headless --max-seconds 5 \
  --data-dir data --keys E
