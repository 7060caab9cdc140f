#!/usr/bin/env bash
# Pictures of the Windows program and its installer under Wine, for a person to look at: at 96
# and 144 dots per inch, in an English and a Japanese Wine prefix, the question of a 1 MiB line
# without a TAB, the question of a line with a NUL, the closing message of a 400-character path,
# the progress window of a long sort, and each page of the installer and the uninstaller, with the
# question it asks while the program runs. Takes the Windows build folder and a folder for the
# pictures; runs its own Xvfb.
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 40); do [ -s "$work/display" ] && break; sleep 0.25; done
export DISPLAY=:$(cat "$work/display") WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A window manager for title bars and the keyboard's focus.
openbox >/dev/null 2>&1 &
cleanup() {
  for prefix in "$work"/prefix-*; do WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; done
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
waitFor() { for _ in $(seq 1 240); do if "$@"; then return 0; fi; sleep 0.25; done; return 1; }
shot() { sleep 0.7; import -window root "$out/$1.png"; }
window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
isShown() { [ -n "$(window "$1")" ]; }

(cd "$build" && cpack -G NSIS -B "$work/package" >/dev/null)
installer=$(ls "$work"/package/SortSources-*-setup.exe)

# The glossaries, in a folder whose path is 400 characters long.
files="$work/files"
deep="$files"
while [ ${#deep} -lt 380 ]; do deep="$deep/a-folder-with-a-long-name"; done
deep="$deep/$(printf 'x%.0s' $(seq 1 $((394 - ${#deep}))))"
mkdir -p "$deep"
printf 'ab\tx\r\n' >"$deep/g.txt"
head -c 1048576 /dev/zero | tr '\0' 'w' >"$files/long.txt"
printf 'abc\0def after NUL, no tab here\r\nab\tx\r\n' >"$files/zero.txt"
{ yes "$(printf 'a source phrase of some length\ta translation')" || true; } | head -n 20000000 >"$files/big.txt"

# The newest window of the program or its installer takes the keys.
focusNewest() { xdotool windowactivate --sync "$(xdotool search --onlyvisible --name 'Sort' | tail -1)" 2>/dev/null || true; }
# Types a file's path into Form1 and presses Sort (two Tabs from Text1).
sortFile() {
  focusNewest
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 15 "$(winepath -w "$1")"
  xdotool key Tab Tab Return
}

for locale in ${SHOT_LOCALES:-C.UTF-8 ja_JP.UTF-8}; do
  for dpi in ${SHOT_DPIS:-96 144}; do
    name="$([ "$locale" = C.UTF-8 ] && echo en || echo ja)-$dpi"
    export WINEPREFIX="$work/prefix-$name" LC_ALL=$locale
    wineboot --init >/dev/null 2>&1
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    wineserver -w

    for case in long zero deep big; do
      file="$files/$case.txt"
      [ "$case" = deep ] && file="$deep/g.txt"
      wine "$build/ui/win32/SortSources.exe" &
      program=$!
      waitFor isShown '^Sort sorces in descending order$'
      sortFile "$file"
      sleep 2
      shot "$name-$case"
      kill "$program" 2>/dev/null || true
      wait "$program" 2>/dev/null || true
      wineserver -k 2>/dev/null || true
      wineserver -w
      rm -f "$files"/*_sorted.txt "$deep"/*_sorted.txt
    done

    # The installer's pages, Enter taking each to the next; then the question while the program runs.
    wine "$installer" &
    setup=$!
    for page in welcome folder done; do
      sleep 3
      focusNewest
      shot "$name-installer-$page"
      xdotool key Return
    done
    wait "$setup" 2>/dev/null || true
    programs="$(winepath -u "$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')")/Programs/Sort Sources"
    wine "$programs/SortSources.exe" &
    program=$!
    sleep 4
    wine "$installer" &
    setup=$!
    sleep 3
    focusNewest
    xdotool key Return Return
    sleep 3
    shot "$name-installer-running"
    xdotool key Escape
    sleep 2
    shot "$name-installer-stopped"
    kill "$setup" 2>/dev/null || true
    wine "$programs/Uninstall.exe" &
    sleep 3
    shot "$name-uninstaller-confirm"
    xdotool key Return
    sleep 3
    shot "$name-uninstaller-running"
    kill "$program" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    wineserver -w
  done
done
echo "pictures in $out"
