#!/usr/bin/env bash
# A Debian package, unpacked into a scratch root: it holds the program, its entry, icon,
# metainfo, copyright, changelog and manual page, and depends on the Qt 6 runtime; the unpacked
# program starts and shows its window.
set -euo pipefail
deb=$(realpath "$1")
scratch=$(mktemp -d)
trap 'kill "${program:-0}" 2>/dev/null || true; rm -rf "$scratch"' EXIT
echo "package: $(basename "$deb")"
dpkg-deb -x "$deb" "$scratch/root"
for file in usr/bin/sort-sources usr/share/applications/io.github.sort_sources.sort_sources.desktop \
            usr/share/icons/hicolor/scalable/apps/sort-sources.svg usr/share/icons/hicolor/48x48/apps/sort-sources.png \
            usr/share/metainfo/io.github.sort_sources.sort_sources.metainfo.xml \
            usr/share/doc/sort-sources/copyright usr/share/doc/sort-sources/changelog.gz \
            usr/share/man/man1/sort-sources.1.gz; do
  [ -e "$scratch/root/$file" ] || { echo "missing from the package: $file"; exit 1; }
done
# The long description says more than the summary line, which it does not repeat.
description=$(dpkg-deb -f "$deb" Description)
summary=$(printf '%s\n' "$description" | head -n 1)
[ "$(printf '%s\n' "$description" | grep -c -F -x " $summary")" -eq 0 ] || { echo "the long description repeats the summary"; exit 1; }
[ "$(printf '%s\n' "$description" | wc -l)" -gt 3 ] || { echo "the long description is hardly longer than its summary"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
[[ "$depends" == *libqt6widgets6* ]] || { echo "the package does not depend on the Qt 6 runtime"; exit 1; }
[[ "$depends" == *qt6-wayland* ]] || { echo "the package does not depend on Qt's Wayland plugin"; exit 1; }
# The unpacked program, on a screen of its own, until its window shows.
export DISPLAY=":$((100 + RANDOM % 800))"
Xvfb "$DISPLAY" -screen 0 1024x768x24 >/dev/null 2>&1 &
screen=$!
trap 'kill "${program:-0}" "$screen" 2>/dev/null || true; rm -rf "$scratch"' EXIT
sleep 1
"$scratch/root/usr/bin/sort-sources" >/dev/null 2>&1 &
program=$!
xdotool search --sync --onlyvisible --name "Sort sorces in descending order" >"$scratch/window" &
search=$!
for _ in $(seq 100); do
  if ! kill -0 "$search" 2>/dev/null; then
    wait "$search" || break
    echo "the unpacked program shows its window"
    # with its own icon, for window managers that do not match it to its desktop entry; the
    # toolkit may set it just after the window shows, so it gets a moment on a busy machine
    for _ in $(seq 20); do
      if xprop -id "$(head -n 1 "$scratch/window")" _NET_WM_ICON | grep -q "Icon ("; then
        echo "and its icon"
        exit 0
      fi
      sleep 0.1
    done
    echo "the window has no icon"
    exit 1
  fi
  sleep 0.1
done
echo "the unpacked program showed no window within ten seconds"
exit 1
