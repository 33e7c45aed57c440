#!/usr/bin/env bash
# The Debian package, made once from the build's CPack set-up: its control
# fields, its files, lintian without errors, and the programs run from a
# scratch root it is unpacked into.
# Usage: bash package_deb.sh <racetime binary> <source dir>
set -euo pipefail
binary=$(realpath "$1")
source=$(realpath "$2")
build=$(dirname "$binary")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog lintian; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps installs it)"
done

version=$("$binary" --version | sed 's/^racetime //')
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(tail -20 "$work/cpack.log")"
deb="$work/pkg/racetime_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/pkg")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = racetime ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version $(field Version), the program says $version"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
grep -q 'libsdl2-2.0-0 (>=' <<<"$(field Depends)" || fail "Depends, not from shlibdeps: $(field Depends)"
grep -q 'libpng16-16 (>=' <<<"$(field Depends)" || fail "Depends lacks libpng: $(field Depends)"
[ "$(field Description | wc -l)" -gt 3 ] || fail "no long description"
changelog_version=$(dpkg-parsechangelog -l "$source/data/changelog" -S Version)
[ "$changelog_version" = "$version" ] || fail "data/changelog is at $changelog_version, the program at $version"

expected=(
  usr/games/racetime
  usr/share/man/man6/racetime.6.gz
  usr/share/man/man1/racetime-cars.1.gz
  usr/share/applications/racetime.desktop
  usr/share/doc/racetime/README.md
  usr/share/doc/racetime/copyright
  usr/share/doc/racetime/changelog.gz
)
for size in 16 32 48 64 128 256; do expected+=("usr/share/icons/hicolor/${size}x$size/apps/racetime.png"); done
expected+=(usr/games/racetime-cars)
diff <(printf '%s\n' "${expected[@]}" | sort) \
     <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort) ||
  fail "the package's files differ (< expected, > packed)"

# lintian: no errors; the warnings are shown.
lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 ||
  fail "lintian reports errors: $(cat "$work/lintian.txt")"
grep -v 'running with root privileges' "$work/lintian.txt" || true

dpkg -x "$deb" "$work/root"
"$work/root/usr/games/racetime" --version | grep -qx "racetime $version" || fail "racetime --version from the package"
"$work/root/usr/games/racetime-cars" --help >"$work/help.txt" || fail "racetime-cars --help from the package"
grep -q 'list' "$work/help.txt" || fail "racetime-cars --help lists no commands"
(cd "$work" && "$work/root/usr/games/racetime" --headless --keys E --data-dir data) || fail "a headless run from the package"
[ -s "$work/data/CARS.REF" ] || fail "the packaged racetime made no CARS.REF in its data folder"
echo "package_deb: $(basename "$deb") with ${#expected[@]} files; lintian without errors; runs from a scratch root"
