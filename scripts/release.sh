#!/usr/bin/env bash
# Makes a release of the last commit into dist/: the Debian package, the Windows installer, the
# portable Windows program and the page as .zip files, this version's notes from CHANGELOG.md, and
# SHA256SUMS over them; then tries each as a user would (tests/package/check-release.sh).
#
# The same commit gives the same bytes on any machine, in any folder, at any time: it is built
# from an export of the commit in a scratch folder, every time in it is the commit's
# (SOURCE_DATE_EPOCH), the scratch folder's path is mapped out of the binaries, and the archives
# list their files in one order with fixed owners, modes and times.
#
#   --into DIR      the release goes into DIR (empty or new) instead of dist/
#   --uncommitted   made from the work tree's tracked files as they are, changes included (for
#                   the tests); a release is made from a commit only
#   --no-checks     the artifacts alone, not tried
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist="$root/dist"
uncommitted=false
checks=true
while (($#)); do
  case "$1" in
    --into) dist=$(realpath -m "$2"); shift 2 ;;
    --uncommitted) uncommitted=true; shift ;;
    --no-checks) checks=false; shift ;;
    *) echo "usage: $0 [--into DIR] [--uncommitted] [--no-checks]" >&2; exit 2 ;;
  esac
done
fail() { echo "release: $*" >&2; exit 1; }

cd "$root"
git rev-parse --verify -q HEAD >/dev/null || fail "$root is no git work tree with a commit: a release is made from a commit"
if ! $uncommitted && [ -n "$(git status --porcelain)" ]; then
  git status --short >&2
  fail "the work tree has changes that are not committed (above): commit them, or stash them, and run it again"
fi
if [ "$dist" != "$root/dist" ] && [ -n "$(ls -A "$dist" 2>/dev/null)" ]; then
  fail "$dist is not empty: give an empty or new folder"
fi
"$root/scripts/install-dependencies.sh" --release

# Every time the build records is the last commit's, and every file it writes is as a fresh
# checkout's under the usual umask, whoever runs it.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct HEAD)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
umask 022
commit=HEAD
if $uncommitted; then commit=$(git stash create); commit=${commit:-HEAD}; fi
work=$(mktemp -d "${TMPDIR:-/tmp}/sort-sources-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
source="$work/source"
mkdir "$source"
git archive "$commit" | tar -x -C "$source"
find "$source" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
# The scratch folder's name appears nowhere in what is built.
export CFLAGS="-ffile-prefix-map=$work=." CXXFLAGS="-ffile-prefix-map=$work=."
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
step() { printf '\n=== %s\n' "$*"; }

step "Linux: the program and its Debian package"
cmake -S "$source" -B "$work/linux" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$work/linux" -j"$jobs"
(cd "$work/linux" && cpack -G DEB -B "$work/packages" >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/linux/CMakeCache.txt")

step "Windows: the program, its installer and its portable .zip"
# No link time in the program's header, and no symbols, as a program is shipped.
cmake -S "$source" -B "$work/windows" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_EXE_LINKER_FLAGS="-s -Wl,--no-insert-timestamp" \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$work/windows" -j"$jobs"
# The installer keeps each file's time, which installing copies from the build (and which cpack
# leaves alone: with that setting it builds nothing again).
touch -d "@$SOURCE_DATE_EPOCH" "$work/windows/ui/win32/SortSources.exe" "$work/windows/LICENSE.txt"
(cd "$work/windows" && cpack -G NSIS -B "$work/packages" >/dev/null)
mkdir "$work/portable"
cp "$work/windows/ui/win32/SortSources.exe" "$work/windows/LICENSE.txt" "$work/portable/"

step "The page: its static files and their .zip"
CMAKE_BUILD_PARALLEL_LEVEL=$jobs "$source/scripts/build-web.sh"
cp -R "$source/build/web" "$work/page"
cp "$work/windows/LICENSE.txt" "$work/page/"

# A .zip of a folder's files: in the order of their names, each with the commit's time (in UTC, as
# a zip's times have no zone), mode 644 and no owner, so the same files give the same bytes.
zipFolder() {
  local folder=$1 archive=$2
  find "$folder" -type f -exec chmod 644 {} + -exec touch -d "@$SOURCE_DATE_EPOCH" {} +
  (cd "$folder" && find . -type f -printf '%P\n' | sort | zip -X -D -9 -q "$archive" -@)
}

step "The release, in $dist"
if [ "$dist" = "$root/dist" ]; then rm -rf "$dist"; fi
mkdir -p "$dist"
cp "$work/packages/sort-sources_${version}_amd64.deb" "$work/packages/SortSources-${version}-setup.exe" "$dist/"
zipFolder "$work/portable" "$dist/SortSources-${version}-portable.zip"
zipFolder "$work/page" "$dist/SortSources-${version}-web.zip"
# The notes: this version's entry of CHANGELOG.md, under its heading.
notes="$dist/SortSources-${version}-notes.md"
awk -v version="$version" '
  index($0, "## [" version "]") == 1 { found = 1; sub(/^## \[/, "# Sort Sources "); sub(/\]/, ""); print; next }
  found && /^## \[/ { exit }
  found { sub(/^### /, "## "); print }
' "$source/CHANGELOG.md" >"$notes"
[ -s "$notes" ] || fail "CHANGELOG.md has no entry for version $version"
(cd "$dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%P\n' | sort | xargs sha256sum >SHA256SUMS)
cat "$dist/SHA256SUMS"

if $checks; then
  step "Each artifact, tried as a user would"
  "$source/tests/package/check-release.sh" "$dist"
fi
step "Release $version is in $dist"
