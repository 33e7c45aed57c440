#!/usr/bin/env bash
# make dist, and a release built from its tarball alone: the tarball is named
# by the program's version and holds exactly the committed tree, and once
# unpacked in an empty folder, with no .git and any git on the path failing,
# make check passes and make run races two sample cars headless, with JOBS
# cores (make e2e gives its own) at a lower priority than the tests beside
# it. Skipped (status 77) where the source is not a git checkout of its own
# (a tree unpacked from the tarball, say).
# Usage: bash source_tarball.sh <racetime binary> <source dir>
set -euo pipefail
binary=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  if [ -s "$work/git-calls" ]; then echo "(git was run: $(cat "$work/git-calls"))" >&2; fi
  exit 1
}
[ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$source" ] ||
  { echo "SKIPPED: $source is not a git checkout: there is no committed tree to make a tarball of"; exit 77; }
# The builds below are make's own, not the make that may have started this.
unset MAKEFLAGS MFLAGS MAKELEVEL

version=$("$binary" --version | sed -n '1s/^racetime //p')
make -s -C "$source" dist DIST_BUILD="$work/dist" >"$work/dist.log" 2>&1 || fail "make dist: $(cat "$work/dist.log")"
tarball="$work/dist/racetime-$version.tar.gz"
[ "$(ls "$work/dist")" = "racetime-$version.tar.gz" ] || fail "make dist made $(ls "$work/dist"), not $(basename "$tarball")"

# Exactly the committed files, under racetime-VERSION/.
diff <(git -C "$source" ls-tree -r --name-only HEAD | sort) \
     <(tar -tzf "$tarball" | grep -v '/$' | sed -n "s|^racetime-$version/||p" | sort) ||
  fail "the tarball's files differ from the committed tree (< committed, > in the tarball)"
! tar -tzf "$tarball" | grep -q -v "^racetime-$version/" || fail "files outside racetime-$version/"

# Unpacked in an empty folder; a git that fails and says so shows any step
# that would need one.
mkdir "$work/empty" "$work/bin"
tar -xzf "$tarball" -C "$work/empty"
tree="$work/empty/racetime-$version"
[ -z "$(find "$work/empty" -name .git)" ] || fail "the tarball holds a .git"
printf '#!/bin/sh\necho "git $*" >>"%s"\nexit 1\n' "$work/git-calls" >"$work/bin/git"
chmod +x "$work/bin/git"
export PATH="$work/bin:$PATH"

nice -n 10 make -C "$tree" check JOBS="${JOBS:-$(nproc)}" >"$work/check.log" 2>&1 ||
  fail "make check in the unpacked tree: $(tail -n 40 "$work/check.log")"
grep -q '100% tests passed' "$work/check.log" || fail "make check ran no tests: $(tail -n 20 "$work/check.log")"

# A race of sample cars 1 and 2 through make run, on a fresh car file.
printf 'S1{Enter}S2{Enter}xx\n' >"$work/race.keys"
nice -n 10 make -C "$tree" run JOBS="${JOBS:-$(nproc)}" \
     ARGS="--headless --keys-file $work/race.keys --data-dir $work/data --shots $work/shots" >"$work/run.log" 2>&1 ||
  fail "make run in the unpacked tree: $(tail -n 20 "$work/run.log")"
grep -q 'Buick Grand National      WON' "$work/shots/final.txt" || fail "the race has no winner: $(cat "$work/shots/final.txt")"
"$tree/build/racetime-cars" --file "$work/data/CARS.REF" show 1 | grep -qx 'won             1' ||
  fail "the winner's count was not written"
"$tree/build/racetime" --version | grep -qx "racetime $version" || fail "the tarball's racetime is not $version"

[ ! -s "$work/git-calls" ] || fail "the build from the tarball ran git: $(cat "$work/git-calls")"
echo "source_tarball: $(basename "$tarball") ($(stat -c %s "$tarball") bytes) builds, passes make check and races" \
     "without git"
