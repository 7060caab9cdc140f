#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. With --web: builds the browser page
# instead and serves it at http://127.0.0.1:8000/ (Ctrl+C stops the server).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = "--web" ]; then
  "$root/scripts/build-web.sh"
  echo "Open http://127.0.0.1:8000/ in a browser on this computer."
  exec python3 "$root/scripts/serve_web.py" "$root/build/web" --port "${PORT:-8000}"
fi
"$root/scripts/install-dependencies.sh" --program
cmake -S "$root" -B "$root/build/linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$root/build/linux" --target sort-sources -j"$(nproc)"
program="$root/build/linux/ui/qt/sort-sources"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: starting the program on a virtual screen (Xvfb); see the README to look at it."
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$program"
fi
exec "$program"
