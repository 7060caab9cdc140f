#!/usr/bin/env bash
# Form1 on a Wayland desktop (a headless weston): a glossary sorted through a question and the
# success box, again and again, and each time the process has ended, with the sorted file written.
set -euo pipefail
run="$1"
runs="${2:-20}"
scratch=$(mktemp -d)
export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
trap 'kill "${compositor:-0}" 2>/dev/null || true; rm -rf "$scratch"' EXIT
weston --backend=headless-backend.so --socket=wayland-test --idle-time=0 --width=1024 --height=768 \
  >"$scratch/weston.log" 2>&1 &
compositor=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/wayland-test" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/wayland-test" ] || { cat "$scratch/weston.log"; echo "weston did not start"; exit 1; }
# The keys are given to the widgets, not through the compositor, and Qt 6.4's own Wayland text
# input wants a real key first: the plain compose input method takes them instead.
export WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland QT_IM_MODULE=compose LC_ALL=C.UTF-8
unset DISPLAY
# Long enough, read in tiny blocks, for the progress window to show before the question.
awk 'BEGIN { for (i = 0; i < 500000; i++) printf "ab\tx\r\n" }' >"$scratch/many.txt"
{ cat "$scratch/many.txt"; printf 'no tab\r\nabcd\ty\r\n'; } >"$scratch/glossary.txt"
{ printf 'abcd\ty\r\n'; cat "$scratch/many.txt"; printf 'no tab\r\n'; } >"$scratch/expected.txt"
for i in $(seq "$runs"); do
  rm -f "$scratch/glossary_sorted.txt"
  status=0
  timeout 30 "$run" "$scratch/glossary.txt" "$scratch/glossary_sorted.txt" >"$scratch/progress-shown" || status=$?
  if [ "$status" -eq 124 ]; then echo "run $i: the process had not ended 30 seconds after it started"; exit 1; fi
  if [ "$status" -ne 0 ]; then echo "run $i: the process ended with status $status"; exit 1; fi
  grep -q . "$scratch/progress-shown" 2>/dev/null || { echo "run $i: the sort showed no progress window"; exit 1; }
  rm -f "$scratch/progress-shown"
  cmp -s "$scratch/glossary_sorted.txt" "$scratch/expected.txt" || { echo "run $i: the sorted file is not as expected"; exit 1; }
done
echo "$runs sorts under Wayland, each through a question and the success box; each process ended"
