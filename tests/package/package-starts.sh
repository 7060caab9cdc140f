#!/usr/bin/env bash
# The Debian package that cpack makes from the build, unpacked and started (deb-starts.sh).
set -euo pipefail
build="$1"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log") || { cat "$scratch/cpack.log"; exit 1; }
"$(dirname "$0")/deb-starts.sh" "$scratch"/out/sort-sources_*_*.deb
