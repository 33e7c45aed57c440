#!/usr/bin/env bash
# The make commands on a machine that lacks packages, with stand-ins first on
# the path: dpkg-query answers that the packages in $missing are not
# installed, id that the user is not root, sudo and apt-get only note what
# they are asked (apt-get's install then fails, which stops the command
# there), cmake and ctest only note their arguments. make run and make
# install ask for nothing when only test tools are missing, and build the
# three programs alone without the tests; make check and make test name
# exactly the missing packages, in one line, and install them through sudo;
# a package of the build is asked for by make run alone; with nothing
# missing nothing is asked; a bare make lists the commands and looks at no
# package.
# Usage: bash make_commands.sh <racetime binary> <source dir>
set -euo pipefail
source=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# The make below is make's own, not the make that may have started this.
unset MAKEFLAGS MFLAGS MAKELEVEL

mkdir "$work/bin" "$work/build"
calls="$work/calls"
# dpkg-query -W -f=FORMAT PACKAGE...: a line in FORMAT for every package but
# those in $missing, as dpkg answers for packages it has never heard of.
cat >"$work/bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
echo "dpkg-query $*" >>"$CALLS"
format=""
status=0
for word in "$@"; do
  case "$word" in
    -W) ;;
    -f=*) format=${word#-f=} ;;
    *)
      if [[ " $MISSING " == *" $word "* ]]; then
        echo "dpkg-query: no packages found matching $word" >&2
        status=1
      else
        line=${format//'${Package}'/$word}
        printf '%b' "${line//'${db:Status-Status}'/installed}"
      fi
      ;;
  esac
done
exit $status
EOF
cat >"$work/bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "apt-get $*" >>"$CALLS"
[ "$1" != install ] || { echo "E: not installed: this apt-get is a stand-in" >&2; exit 100; }
EOF
cat >"$work/bin/sudo" <<'EOF'
#!/usr/bin/env bash
echo "sudo $*" >>"$CALLS"
exec "$@"
EOF
# shellcheck disable=SC2016  # the stand-in's own words, expanded when it runs
printf '#!/bin/sh\n[ "$1" = -u ] && echo 1000 && exit 0\nexec /usr/bin/id "$@"\n' >"$work/bin/id"
# shellcheck disable=SC2016  # the stand-ins' own words, expanded when they run
for tool in cmake ctest; do printf '#!/bin/sh\necho "%s $*" >>"$CALLS"\n' "$tool" >"$work/bin/$tool"; done
# The program make run starts.
# shellcheck disable=SC2016  # the stand-in's own words, expanded when it runs
printf '#!/bin/sh\necho "racetime $*" >>"$CALLS"\n' >"$work/build/racetime"
chmod +x "$work/bin/"* "$work/build/racetime"
export CALLS="$calls" PATH="$work/bin:$PATH"

# Runs make with the targets and variables given, over a build folder of its
# own, with the packages $1 missing; its output in $work/out, its calls in
# $calls, its status in $status.
make_with_missing() {
  export MISSING=$1
  shift
  : >"$calls"
  status=0
  make -s -C "$source" BUILD="$work/build" "$@" >"$work/out" 2>&1 || status=$?
}
asked() { grep -E '^(sudo|apt-get) ' "$calls" || true; }
# The packages apt-get was asked to install, one a line, sorted.
installing() { sed -n 's/^apt-get install -y //p' "$calls" | tr ' ' '\n' | sort; }
sorted() { printf '%s\n' "$@" | sort; }

test_tools=(clang-format libgtest-dev xvfb lintian python3-debian)

make_with_missing "${test_tools[*]}" run ARGS="--headless --keys E"
[ "$status" -eq 0 ] || fail "make run with only test tools missing: $(cat "$work/out")"
[ -z "$(asked)" ] || fail "make run asked for packages when only test tools are missing: $(asked)"
! grep -q install-deps "$work/out" || fail "make run spoke of packages: $(cat "$work/out")"
grep -qx "cmake --build $work/build -j [0-9]* --target racetime racetime-window racetime-cars" "$calls" ||
  fail "make run built more than the three programs: $(grep '^cmake' "$calls")"
! grep -q -- '-DRACETIME_TESTS=ON' "$calls" || fail "make run switched the tests on: $(grep '^cmake' "$calls")"
grep -qx 'racetime --headless --keys E' "$calls" || fail "make run did not start racetime with ARGS: $(cat "$calls")"

make_with_missing "${test_tools[*]}" install PREFIX="$work/prefix"
[ "$status" -eq 0 ] && [ -z "$(asked)" ] || fail "make install asked for test tools: $(asked) $(cat "$work/out")"
grep -qx "cmake --install $work/build --prefix $work/prefix" "$calls" || fail "make install: $(cat "$calls")"

for target in check test; do
  make_with_missing "${test_tools[*]}" "$target"
  [ "$status" -ne 0 ] || fail "make $target went on after the install failed"
  diff <(installing) <(sorted "${test_tools[@]}") >&2 ||
    fail "make $target did not ask for exactly the missing test tools (< asked, > missing)"
  grep -q '^sudo env DEBIAN_FRONTEND=noninteractive apt-get install' "$calls" ||
    fail "make $target did not install through sudo: $(asked)"
  [ "$(grep -c '^install-deps:' "$work/out")" -eq 1 ] || fail "make $target said more or less than one line: $(cat "$work/out")"
  said=$(grep '^install-deps:' "$work/out")
  for p in "${test_tools[@]}"; do grep -q " ${p}[ )]" <<<"$said" || fail "make $target's line does not name $p: $said"; done
  ! grep -q '^ctest' "$calls" || fail "make $target ran tests without the packages"
done

# A package of the build missing as well: make run asks for it alone, make
# check for both sets, each with what it is for.
make_with_missing "libgif-dev ${test_tools[*]}" run
diff <(installing) <(sorted libgif-dev) >&2 || fail "make run did not ask for exactly the build's missing package"
grep -qx 'install-deps: installing libgif-dev (to build and run racetime) with sudo apt-get' "$work/out" ||
  fail "make run's line: $(cat "$work/out")"
make_with_missing "libgif-dev ${test_tools[*]}" check
diff <(installing) <(sorted libgif-dev "${test_tools[@]}") >&2 || fail "make check did not ask for both sets' missing packages"
grep -q '^install-deps: installing libgif-dev (to build and run racetime) and clang-format .* (for the tests' "$work/out" ||
  fail "make check's line: $(cat "$work/out")"

make_with_missing "" check
[ "$status" -eq 0 ] && [ -z "$(asked)" ] && [ ! -s "$work/out" ] ||
  fail "make check asked or said something with nothing missing: $(asked) $(cat "$work/out")"
grep -q -- '-DRACETIME_TESTS=ON' "$calls" || fail "make check did not switch the tests on: $(grep '^cmake' "$calls")"
grep -qx "ctest --test-dir $work/build -j [0-9]* -L unit --output-on-failure" "$calls" || fail "make check: $(cat "$calls")"

make_with_missing "${test_tools[*]}"
[ "$status" -eq 0 ] || fail "a bare make: $(cat "$work/out")"
[ ! -s "$calls" ] || fail "a bare make ran $(cat "$calls")"
for target in run install uninstall check test e2e deb dist web windows wine clean; do
  grep -q "^  make $target  *[a-z]" "$work/out" || fail "a bare make does not list make $target: $(cat "$work/out")"
done
echo "make_commands: run and install ask for no test tool, check and test for exactly those missing; a bare make lists"
