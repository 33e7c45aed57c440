#!/usr/bin/env bash
# The Debian package, made once from the build's CPack set-up: its control
# fields, its files, lintian (pedantic) without errors or warnings, the
# copyright file machine-readable and MIT, and the programs run from a scratch
# root it is unpacked into.
# Usage: bash package_deb.sh <racetime binary> <source dir>
set -euo pipefail
binary=$(realpath "$1")
source=$(realpath "$2")
build=$(dirname "$binary")
work=$(mktemp -d)
. "$source/tests/e2e/install_manifest.bash"
trap 'put_back_manifest; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps installs it)"
done
/usr/bin/python3 -c 'import debian.copyright' 2>/dev/null ||
  fail "python3-debian is missing (scripts/install-deps installs it)"

version=$("$binary" --version | sed -n '1s/^racetime //p')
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

id=io.github.racetime.racetime  # the desktop's id for racetime
expected=(
  usr/games/racetime
  usr/share/man/man6/racetime.6.gz
  usr/share/man/man1/racetime-cars.1.gz
  "usr/share/applications/$id.desktop"
  "usr/share/metainfo/$id.metainfo.xml"
  usr/share/bash-completion/completions/racetime
  usr/share/bash-completion/completions/racetime-cars
  usr/share/zsh/vendor-completions/_racetime
  usr/share/zsh/vendor-completions/_racetime-cars
  usr/share/fish/vendor_completions.d/racetime.fish
  usr/share/fish/vendor_completions.d/racetime-cars.fish
  usr/share/doc/racetime/README.md
  usr/share/doc/racetime/copyright
  usr/share/doc/racetime/changelog.gz
  usr/share/doc/racetime/docs/usage.md
  usr/share/doc/racetime/docs/car-file.md
  usr/share/doc/racetime/docs/web.md
  usr/share/doc/racetime/docs/packaging.md
)
for size in 16 32 48 64 128 192 256 512; do expected+=("usr/share/icons/hicolor/${size}x$size/apps/$id.png"); done
expected+=(usr/games/racetime-cars usr/libexec/racetime/racetime-window)
diff <(printf '%s\n' "${expected[@]}" | sort) \
     <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort) ||
  fail "the package's files differ (< expected, > packed)"

# lintian, pedantic: no errors and no warnings; what else it says is shown.
lintian --pedantic --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 ||
  fail "lintian reports errors or warnings: $(cat "$work/lintian.txt")"
grep -v 'running with root privileges' "$work/lintian.txt" || true

dpkg -x "$deb" "$work/root"

# The desktop entry and the software centres' metainfo, as packed.
desktop-file-validate "$work/root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --pedantic --no-net "$work/root/usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.txt" 2>&1 ||
  fail "appstreamcli validate --pedantic: $(cat "$work/appstream.txt")"
grep -q "^✔ Validation was successful.$" "$work/appstream.txt" || fail "appstreamcli has remarks: $(cat "$work/appstream.txt")"

# The copyright file, read by Debian's own parser of the machine-readable
# format (strictly): MIT for the whole tree with the text of LICENSE, and the
# sample cars' figures credited to the road tests they come from.
python3=/usr/bin/python3  # Debian's, which has python3-debian
"$python3" - "$work/root/usr/share/doc/racetime/copyright" "$source/LICENSE" <<'PYTHON' || fail "the copyright file"
import sys
from debian.copyright import Copyright

with open(sys.argv[1], encoding="utf-8") as f:
    copyright = Copyright(f, strict=True)
with open(sys.argv[2], encoding="utf-8") as f:
    licence = f.read()
licence_body = licence.split("\n\n", 2)[2].strip()


def check(ok, what):
    if not ok:
        sys.exit("copyright: " + what)


check(copyright.header.format == "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
      "Format: " + str(copyright.header.format))
check(copyright.header.upstream_name == "racetime", "Upstream-Name is not racetime")
whole = copyright.find_files_paragraph("CMakeLists.txt")
check(whole is not None and whole.files == ("*",), "no Files: * paragraph")
for path in ("LICENSE", "CMakeLists.txt", "data/sample-cars.csv"):
    paragraph = copyright.find_files_paragraph(path)
    check(paragraph.license.synopsis == "MIT", path + " is under " + paragraph.license.synopsis)
    check(paragraph.copyright == "2026 the racetime authors", path + ": Copyright " + paragraph.copyright)
texts = [p.license.text for p in copyright.all_license_paragraphs() if p.license.synopsis == "MIT"]
check(len(texts) == 1, "no License: MIT paragraph with the licence's text")
check(" ".join(texts[0].split()) == " ".join(licence_body.split()), "the MIT text differs from LICENSE")
cars = copyright.find_files_paragraph("data/sample-cars.csv")
check(cars.files == ("data/sample-cars.csv",), "no paragraph of its own for the sample cars")
for source in ("Edmunds", "Autocar", "Car and Driver", "Road & Track", "Banzai"):
    check(source in " ".join((cars.comment or "").split()), "the sample cars' figures do not credit " + source)
PYTHON
"$work/root/usr/games/racetime" --version | grep -qx "racetime $version" || fail "racetime --version from the package"
"$work/root/usr/games/racetime" --version | grep -q "MIT licence" || fail "racetime --version names no licence"
"$work/root/usr/games/racetime-cars" --help >"$work/help.txt" || fail "racetime-cars --help from the package"
grep -q 'list' "$work/help.txt" || fail "racetime-cars --help lists no commands"
(cd "$work" && "$work/root/usr/games/racetime" --headless --keys E --data-dir data) || fail "a headless run from the package"
[ -s "$work/data/CARS.REF" ] || fail "the packaged racetime made no CARS.REF in its data folder"
echo "package_deb: $(basename "$deb") with ${#expected[@]} files; lintian pedantic clean; copyright MIT;" \
     "runs from a scratch root"
