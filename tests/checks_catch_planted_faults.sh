#!/usr/bin/env bash
# A check on the tree's files (scripts/check-shell, check-js, check-python)
# finds a fault planted in a copy of its own files: it fails, names the file
# and line, and says how to mend it; with the fault mended it passes.
# Usage: checks_catch_planted_faults.sh shell|js|python SOURCE_DIR [NODE_DIR]
set -euo pipefail
check=$1
source_dir=$(realpath "$2")
node_dir=${3:+$(realpath -m "$3")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A tree of the checks alone, with the one file to plant in.
mkdir -p "$work/tree/src/platform/web" "$work/tree/tests"
cp -r "$source_dir/scripts" "$source_dir/.shellcheckrc" "$work/tree/"
case $check in
  shell)
    planted=tests/planted.sh
    # An unquoted expansion: a folder with a blank in its name splits in two.
    faulty=$'#!/usr/bin/env bash\nfolder=$1\nrm -rf $folder/cache\n'
    mended=$'#!/usr/bin/env bash\nfolder=$1\nrm -rf "$folder/cache"\n'
    code=SC2086
    line=3
    ;;
  js)
    planted=src/platform/web/planted.js
    # A name defined nowhere: the page would throw there.
    faulty=$'// A part of the page.\nfunction shown(screen) {\n  return screne.rows;\n}\nshown(null);\n'
    mended=$'// A part of the page.\nfunction shown(screen) {\n  return screen.rows;\n}\nshown(null);\n'
    code=no-undef
    line=3
    ;;
  python)
    planted=tests/planted.py
    # An import never used.
    faulty=$'import os\nimport sys\n\nprint(sys.argv)\n'
    mended=$'import sys\n\nprint(sys.argv)\n'
    code=F401
    line=1
    ;;
  *) fail "usage: checks_catch_planted_faults.sh shell|js|python SOURCE_DIR [NODE_DIR]" ;;
esac

run_check() {
  status=0
  bash "$work/tree/scripts/check-$check" "$work/tree" ${node_dir:+"$node_dir"} >"$work/out.txt" 2>&1 || status=$?
  [ "$status" != 77 ] || { cat "$work/out.txt"; exit 77; }
}

printf '%s' "$mended" >"$work/tree/$planted"
chmod +x "$work/tree/$planted"
run_check
[ "$status" = 0 ] || fail "check-$check fails on the tree with nothing planted: $(cat "$work/out.txt")"

printf '%s' "$faulty" >"$work/tree/$planted"
run_check
[ "$status" = 1 ] || fail "check-$check ended with status $status on a planted $code: $(cat "$work/out.txt")"
grep -q "$code" "$work/out.txt" || fail "check-$check does not name $code: $(cat "$work/out.txt")"
grep -qE "$planted(:| *$)" "$work/out.txt" || fail "check-$check does not name $planted: $(cat "$work/out.txt")"
grep -qE "(:$line:|^ *$line:)" "$work/out.txt" || fail "check-$check does not name line $line: $(cat "$work/out.txt")"
grep -q "^check-$check: .* found the lines above" "$work/out.txt" ||
  fail "check-$check does not say how to mend what it found: $(cat "$work/out.txt")"
echo "check-$check: a planted $code in $planted is found at line $line; mended, the tree passes"
