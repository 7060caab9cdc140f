#!/usr/bin/env bash
# A release (scripts/release.sh) as its users get it: the downloads checked against SHA256SUMS;
# one version in every file name and in every place that shows one; the licence in every
# artifact; the Debian package through lintian, then unpacked and started until Form1 shows; the
# installer installed and uninstalled under Wine; the portable .zip unpacked and started under
# Wine; the page's .zip served by a plain static server and sorted in headless Chromium.
#   tests/package/check-release.sh dist
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
dist=$(realpath "$1")
license="$here/../../LICENSE"
scratch=$(mktemp -d)
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  [ -n "${program:-}" ] && kill "$program" 2>/dev/null
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { printf '\n--- %s\n' "$*"; }
# A string of a Windows program's version resource, which keeps its strings in UTF-16.
versionString() { strings -el "$1" | grep -A1 -x "$2" | sed -n 2p; }

step "The downloads and SHA256SUMS"
cd "$dist"
sha256sum --check --strict SHA256SUMS || fail "the downloads do not match SHA256SUMS"
debs=(sort-sources_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one Debian package in $dist: ${debs[*]}"
version=$(dpkg-deb -f "${debs[0]}" Version)
echo "version $version"
artifacts=("sort-sources_${version}_amd64.deb" "SortSources-${version}-setup.exe" "SortSources-${version}-portable.zip"
           "SortSources-${version}-web.zip" "SortSources-${version}-notes.md")
for artifact in "${artifacts[@]}"; do
  grep -q "  $artifact\$" SHA256SUMS || fail "SHA256SUMS does not cover $artifact"
done
[ "$(find . -maxdepth 1 -type f | wc -l)" -eq $((${#artifacts[@]} + 1)) ] || fail "more files than a release's: $(ls)"
[[ "$(head -n 1 "SortSources-${version}-notes.md")" == "# Sort Sources $version - "* ]] ||
  fail "the notes do not begin with the version's heading"

step "The Debian package: lintian, then its version, its licence, and started as installed"
# Errors and warnings fail it; what lintian says for information only is shown.
lintian --fail-on error,warning --display-info "${debs[0]}" >"$scratch/lintian" 2>&1 || status=$?
grep -v 'running with root privileges' "$scratch/lintian" || true
[ "${status:-0}" -eq 0 ] || fail "lintian found errors or warnings in the package (above)"
echo "lintian: no error, no warning"
dpkg-deb -x "${debs[0]}" "$scratch/deb"
grep -q "<release version=\"$version\"" "$scratch"/deb/usr/share/metainfo/*.metainfo.xml || fail "the metainfo's release is not $version"
zcat "$scratch/deb/usr/share/doc/sort-sources/changelog.gz" | head -n 1 | grep -qF "sort-sources ($version)" ||
  fail "the package's changelog does not begin with $version"
zcat "$scratch/deb/usr/share/man/man1/sort-sources.1.gz" | grep -qF "Sort Sources $version" || fail "the manual page does not name $version"
grep -q '^License: Expat$' "$scratch/deb/usr/share/doc/sort-sources/copyright" &&
  grep -qF "$(sed -n 5p "$license")" "$scratch/deb/usr/share/doc/sort-sources/copyright" ||
  fail "the package's copyright does not give the licence"
"$here/deb-starts.sh" "${debs[0]}"

step "The portable program: its licence and version, unpacked and started under Wine"
unzip -q "SortSources-${version}-portable.zip" -d "$scratch/portable"
exe="$scratch/portable/SortSources.exe"
[ "$(ls "$scratch/portable")" = "$(printf 'LICENSE.txt\nSortSources.exe')" ] || fail "the portable .zip holds $(ls "$scratch/portable")"
diff <(tr -d '\r' <"$scratch/portable/LICENSE.txt") "$license" >/dev/null || fail "the portable .zip's LICENSE.txt is not the licence"
for name in FileVersion ProductVersion; do
  [ "$(versionString "$exe" "$name")" = "$version" ] || fail "the program's $name is $(versionString "$exe" "$name"), not $version"
done
[ "$(versionString "SortSources-${version}-setup.exe" ProductVersion)" = "$version" ] || fail "the installer's ProductVersion is not $version"
wineboot --init >/dev/null 2>&1
wine "$exe" &
program=$!
for _ in $(seq 60); do
  if xdotool search --name '^Sort sorces in descending order$' >/dev/null; then break; fi
  sleep 0.5
done
xdotool search --name '^Sort sorces in descending order$' >/dev/null || fail "the portable program showed no Form1 within 30 seconds"
echo "the unpacked program shows Form1"
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
program=
wineserver -k 2>/dev/null || true

step "The installer under Wine"
"$here/../win32/installer-test.sh" "SortSources-${version}-setup.exe" "$exe"

step "The page, served as plain static files"
/usr/bin/python3 "$here/page_zip_sorts.py" "SortSources-${version}-web.zip" "$version"

step "Release $version: every artifact works as its users will use it"
