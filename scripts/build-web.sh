#!/usr/bin/env bash
# Installs what is missing and builds the browser page into build/web/: static files only, which
# any web server can serve as they are, with the two headers the README names.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-dependencies.sh" --web
export NODE_PATH=/usr/share/nodejs  # where Debian's em++ finds the JavaScript parser it runs
emcmake cmake -S "$root" -B "$root/build/web-build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DSORT_SOURCES_WEB_FOLDER="$root/build/web" >/dev/null
cmake --build "$root/build/web-build" -j"$(nproc)"
