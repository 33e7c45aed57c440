#!/usr/bin/env bash
# cmake --install and make install into a temporary DESTDIR: every file in
# its place (and gone again after make uninstall), the desktop entry and the
# AppStream metainfo valid (the metainfo's screenshots made in the build,
# 4:3), both man pages rendered without a warning, naming every flag, the
# version and the licence, and the icons what scripts/draw-icons draws.
# Usage: bash install_tree.sh <racetime binary> <source dir>
set -euo pipefail
binary=$(realpath "$1")
source=$(realpath "$2")
build=$(dirname "$binary")
work=$(mktemp -d)
. "$source/tests/e2e/install_manifest.bash"
trap 'put_back_manifest; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli groff man python3; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps installs it)"
done

# The desktop's id for racetime: the entry's and the icons' names.
id=io.github.racetime.racetime
expected=(
  bin/racetime
  share/man/man6/racetime.6
  share/man/man1/racetime-cars.1
  "share/applications/$id.desktop"
  "share/metainfo/$id.metainfo.xml"
  share/bash-completion/completions/racetime
  share/bash-completion/completions/racetime-cars
  share/zsh/vendor-completions/_racetime
  share/zsh/vendor-completions/_racetime-cars
  share/fish/vendor_completions.d/racetime.fish
  share/fish/vendor_completions.d/racetime-cars.fish
  share/doc/racetime/README.md
  share/doc/racetime/copyright
  share/doc/racetime/changelog
  share/doc/racetime/docs/usage.md
  share/doc/racetime/docs/car-file.md
  share/doc/racetime/docs/web.md
  share/doc/racetime/docs/packaging.md
)
for size in 16 32 48 64 128 192 256 512; do expected+=("share/icons/hicolor/${size}x$size/apps/$id.png"); done
expected+=(bin/racetime-cars libexec/racetime/racetime-window)

# The files installed under a prefix, as "prefix-relative path" lines.
installed() { (cd "$1" && find . -type f -printf '%P\n' | sort); }

DESTDIR="$work/cmake" cmake --install "$build" --prefix /usr >/dev/null
diff <(printf '%s\n' "${expected[@]}" | sort) <(installed "$work/cmake/usr") ||
  fail "cmake --install: the files above differ (< expected, > installed)"
[ -x "$work/cmake/usr/bin/racetime" ] || fail "bin/racetime is not executable"
version=$("$work/cmake/usr/bin/racetime" --version | sed -n '1s/^racetime //p')
[ -n "$version" ] || fail "the installed racetime --version"

# make install: PREFIX and DESTDIR (the build itself is taken as done).
make -s -C "$source" -o build install BUILD="$build" PREFIX=/opt/racetime DESTDIR="$work/make" >/dev/null
diff <(printf '%s\n' "${expected[@]}" | sort) <(installed "$work/make/opt/racetime") ||
  fail "make install: the files above differ (< expected, > installed)"
[ -z "$(find "$work/make" -mindepth 1 -maxdepth 1 ! -name opt)" ] || fail "make install wrote outside PREFIX"
# make uninstall takes every file away again, and racetime's own folders; a
# file of another program's beside them stays.
touch "$work/make/opt/racetime/share/doc/other"
make -s -C "$source" uninstall BUILD="$build" DESTDIR="$work/make" >/dev/null
[ "$(cd "$work/make" && find . -type f -printf '%P\n')" = opt/racetime/share/doc/other ] ||
  fail "make uninstall left or took: $(cd "$work/make" && find . -type f -printf '%P ')"
[ ! -e "$work/make/opt/racetime/libexec/racetime" ] && [ ! -e "$work/make/opt/racetime/share/doc/racetime" ] ||
  fail "make uninstall left racetime's folders"

root="$work/cmake/usr"
entry="$root/share/applications/$id.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate"
grep -qx 'Exec=racetime --user-data' "$entry" || fail "the entry's Exec line"
grep -qx "Icon=$id" "$entry" || fail "the entry's Icon line"
grep -qx "StartupWMClass=$id" "$entry" || fail "the entry's StartupWMClass line"
# The metainfo, offline (its links are the published site's).
metainfo="$root/share/metainfo/$id.metainfo.xml"
appstreamcli validate --pedantic --no-net "$metainfo" >"$work/appstream.txt" 2>&1 ||
  fail "appstreamcli validate --pedantic: $(cat "$work/appstream.txt")"
grep -q "^✔ Validation was successful.$" "$work/appstream.txt" || fail "appstreamcli has remarks: $(cat "$work/appstream.txt")"
grep -q "<id>$id</id>" "$metainfo" && grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo's id or launchable is not $id"
release=$(sed -n 's/.*<release version="\([^"]*\)" date="\([^"]*\)">.*/\1 \2/p' "$metainfo" | head -1)
[ "$release" = "$version $(date -u -d "$(dpkg-parsechangelog -l "$source/data/changelog" -S Date)" +%F)" ] ||
  fail "the metainfo's release, $release, is not data/changelog's"
# Its screenshots: the build's, 4:3, each its own screen.
for shot in list chart race; do
  picture="$build/screenshots/$shot.png"
  grep -q "/$shot.png</image>" "$metainfo" || fail "the metainfo names no $shot.png"
  [ "$(identify -format '%wx%h' "$picture" 2>/dev/null)" = 1280x960 ] || fail "$picture is not 1280 x 960"
  [ "$(convert "$picture" -format '%k' info:)" -gt 8 ] || fail "$picture shows next to nothing"
done
[ "$(compare -metric AE "$build/screenshots/list.png" "$build/screenshots/race.png" null: 2>&1 || true)" != 0 ] ||
  fail "the list and the race screenshots are the same"

for page in man6/racetime.6 man1/racetime-cars.1; do
  file="$root/share/man/$page"
  warnings=$(groff -t -man -ww -z "$file" 2>&1)
  [ -z "$warnings" ] || fail "groff warns on $page: $warnings"
  warnings=$(MANPAGER=cat MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns on $page: $warnings"
  rendered=$(MANPAGER=cat MANWIDTH=80 man -l "$file" 2>/dev/null)
  grep -q '^EXIT STATUS' <<<"$rendered" || fail "$page has no EXIT STATUS"
  sed -n '/^COPYRIGHT/,/^[A-Z]/p' <<<"$rendered" | grep -q 'MIT licence' || fail "$page has no COPYRIGHT naming MIT"
  tail -n 1 <<<"$rendered" | grep -q "^racetime $version " || fail "$page is not of version $version"
done

# Every flag --help lists is in the man page, with the man page's \- for -.
flags_of() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
page_text=$(MANPAGER=cat MANWIDTH=200 man -l "$root/share/man/man6/racetime.6" 2>/dev/null)
for flag in $("$binary" --help | flags_of); do
  grep -q -- "$flag\b" <<<"$page_text" || fail "racetime.6 does not describe $flag"
done
cars="$work/cmake/usr/bin/racetime-cars"
page_text=$(MANPAGER=cat MANWIDTH=200 man -l "$root/share/man/man1/racetime-cars.1" 2>/dev/null)
for flag in $("$cars" --help | flags_of); do
  grep -q -- "$flag\b" <<<"$page_text" || fail "racetime-cars.1 does not describe $flag"
done

# The installed racetime finds its installed window program: a bad window
# size is refused by racetime-window itself, not by a missing program.
status=0
"$root/bin/racetime" --window-size 12 >/dev/null 2>"$work/window.err" || status=$?
[ "$status" -eq 2 ] && grep -q -- '--window-size' "$work/window.err" ||
  fail "the installed racetime did not reach racetime-window: $(cat "$work/window.err")"

# The committed icons are what the script draws from today's palette and font.
python3 "$source/scripts/draw-icons" "$source" "$work/icons"
diff -r "$work/icons/hicolor" "$source/data/icons/hicolor" >/dev/null ||
  fail "data/icons differs from what scripts/draw-icons draws: run it and commit its output"
for size in 16 32 48 64 128 192 256 512; do
  header=$(od -An -tx1 -j16 -N8 "$root/share/icons/hicolor/${size}x$size/apps/$id.png" | tr -d ' \n')
  [ "$header" = "$(printf '%08x%08x' "$size" "$size")" ] || fail "the ${size}x$size icon is not $size x $size"
done
echo "install_tree: ${#expected[@]} files installed by cmake --install and make install; entry valid; man pages clean"
