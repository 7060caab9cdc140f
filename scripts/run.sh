#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-dependencies.sh" --program
cmake -S "$root" -B "$root/build/linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build/linux" --target sort-sources -j"$(nproc)"
program="$root/build/linux/ui/qt/sort-sources"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: starting the program on a virtual screen (Xvfb); see the README to look at it."
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$program"
fi
exec "$program"
