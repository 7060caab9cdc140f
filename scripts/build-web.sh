#!/usr/bin/env bash
# Installs what is missing and builds the browser page into build/web/: static files only, which
# any web server can serve as they are, with the headers the README names.
# SORT_SOURCES_BUILD names the build in the page's offline copy (offline.js): by default the
# project's version and a digest of the page's files, so that a changed file makes a new copy.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-dependencies.sh" --web
export NODE_PATH=/usr/share/nodejs  # where Debian's em++ finds the JavaScript parser it runs
# em++ builds its system libraries into its cache on first use: the system's, where this user may
# write there, else one in the build folder.
if [ -z "${EM_CACHE:-}" ] && [ ! -w /usr/share/emscripten/cache ]; then export EM_CACHE="$root/build/emscripten-cache"; fi
emcmake cmake -S "$root" -B "$root/build/web-build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DSORT_SOURCES_WEB_FOLDER="$root/build/web" >/dev/null
# As many jobs as CMAKE_BUILD_PARALLEL_LEVEL says, else one a processor.
cmake --build "$root/build/web-build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

web="$root/build/web"
# The page names its version where the browser sees it: in its manifest, and in the name of its
# offline copy, which is one build as a whole (the version and a digest of the build's files), so
# that a new build replaces that copy whole.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/web-build/CMakeCache.txt")
sed -i "s/@PROJECT_VERSION@/$version/g" "$web/manifest.webmanifest"
if [ -z "${SORT_SOURCES_BUILD:-}" ]; then
  digest=$(cd "$web" && find . -type f ! -name offline.js -print0 | LC_ALL=C sort -z | xargs -0 sha256sum | sha256sum | cut -c1-12)
  SORT_SOURCES_BUILD="$version-$digest"
fi
if ! [[ "$SORT_SOURCES_BUILD" =~ ^[A-Za-z0-9._+-]+$ ]]; then
  echo "build-web.sh: SORT_SOURCES_BUILD may hold letters, digits and . _ + - only, not '$SORT_SOURCES_BUILD'" >&2
  exit 1
fi
sed "s/@SORT_SOURCES_BUILD@/$SORT_SOURCES_BUILD/" "$root/ui/web/page/offline.js" >"$web/offline.js"
