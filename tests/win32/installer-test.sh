#!/usr/bin/env bash
# The Windows installer as a user without administrator rights runs it, in a fresh Wine prefix:
# installed silently twice (one entry stays), its files, shortcut (starting in Documents) and
# entry checked, the installed program started until Form1 shows; while it runs, installing and
# uninstalling silently fail and change nothing; then it is uninstalled silently, leaving the
# user's folders and the list of installed apps as they were before, the user's own files among them.
# Takes the Windows build folder, whose installer cpack makes, or an installer made already and
# the program it must install (a release's); needs a display (Xvfb).
set -euo pipefail
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits up to 30 s for a condition, given as a command.
waitFor() { for _ in $(seq 1 60); do if "$@"; then return 0; fi; sleep 0.5; done; return 1; }

if [ $# -eq 2 ]; then
  installer=$(realpath "$1") built=$(realpath "$2")
else
  (cd "$1" && cpack -G NSIS -B "$work/package" >/dev/null)
  installer=$(ls "$work"/package/SortSources-*-setup.exe) built="$1/ui/win32/SortSources.exe"
fi
wineboot --init >/dev/null 2>&1
windowsFolder() { winepath -u "$(wine cmd /c "echo %$1%" 2>/dev/null | tr -d '\r')" 2>/dev/null; }
programs="$(windowsFolder LOCALAPPDATA)/Programs/Sort Sources"
startMenu="$(windowsFolder APPDATA)/Microsoft/Windows/Start Menu/Programs"
users="$WINEPREFIX/drive_c/users"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# What the user had: a glossary and its sorted file, which nothing may touch.
# (In the prefix's own folders: its Documents and Desktop are links to the Unix home.)
documents="$(windowsFolder LOCALAPPDATA)/Glossaries"
mkdir -p "$documents"
printf 'ab\tx\r\n' >"$documents/glossary.txt"
printf 'ab\tx\r\n' >"$documents/glossary_sorted.txt"
# What a Windows desktop has before any program is installed for the user alone, and which
# uninstalling one leaves: the user's programs folder and the key of installed apps.
mkdir -p "$(dirname "$programs")"
wine reg add "$key" /f >/dev/null 2>&1
snapshot() {
  (cd "$users" && find . -path '*/Temp' -prune -o -print | sort)
  wine reg query "$key" /s 2>/dev/null | tr -d '\r' || true
}
before=$(snapshot)

wine "$installer" /S
wine "$installer" /S  # again, as a newer version would be installed over an older one
[ -f "$programs/SortSources.exe" ] || fail "no SortSources.exe in $programs"
[ -f "$programs/Uninstall.exe" ] || fail "no uninstaller in $programs"
cmp -s "$programs/SortSources.exe" "$built" || fail "the installed program is not the one built"
[ -f "$programs/LICENSE.txt" ] || fail "no LICENSE.txt beside the program"
lnk="$startMenu/Sort Sources.lnk"
[ -f "$lnk" ] || fail "no Start-menu shortcut"
target=$({ strings "$lnk"; strings -el "$lnk"; } | tr -d '\r')
grep -q 'Programs\\Sort Sources\\SortSources.exe' <<<"$target" || fail "the shortcut does not lead to the program: $target"
entry=$(wine reg query "$key\\Sort Sources" 2>/dev/null | tr -d '\r')
expect() { grep -qE "^ +$1 +REG_[A-Z]+ +$2\$" <<<"$entry" || fail "the uninstall entry's $1 is not $2: $entry"; }
windowsProgramsPattern='C:\\users\\[^\\]+\\AppData\\Local\\Programs\\Sort Sources'
expect DisplayName 'Sort Sources'
expect DisplayVersion '[0-9]+\.[0-9]+\.[0-9]+'
expect Publisher 'Sort Sources developers'
expect DisplayIcon "$windowsProgramsPattern\\\\SortSources.exe,0"
expect UninstallString "\"$windowsProgramsPattern\\\\Uninstall.exe\""
expect QuietUninstallString "\"$windowsProgramsPattern\\\\Uninstall.exe\" /S"
expect EstimatedSize '0x[0-9a-f]+'
entries=$(wine reg query "$key" /s 2>/dev/null | grep -c 'DisplayName.*Sort Sources' || true)
[ "$entries" -eq 1 ] || fail "$entries uninstall entries after installing twice"

# The shortcut starts the program in the user's Documents.
documentsFolder=$(wine cmd /c 'echo %USERPROFILE%\Documents' 2>/dev/null | tr -d '\r')
grep -qiF "$documentsFolder" <<<"$target" || fail "the shortcut does not start in $documentsFolder: $target"

# The installed program starts and shows Form1.
wine "$programs/SortSources.exe" &
program_pid=$!
waitFor xdotool search --name '^Sort sorces in descending order$' >/dev/null || fail "Form1 did not show"

# While it runs, neither installing nor uninstalling silently changes anything, and both fail.
# (An uninstaller started without _?= hands over to a copy of itself and ends at once with 0, as
# every NSIS uninstaller does; with _?= it runs in place and ends with its own exit code.)
installed=$(snapshot; cd "$programs" && ls -l --time-style=+%s)
status=0
wine "$installer" /S || status=$?
[ "$status" -ne 0 ] || fail "installing while the program runs reported success"
status=0
# _?= takes the rest of the command line unquoted, as only a batch file passes it.
windowsPrograms=$(winepath -w "$programs")
printf '"%s\\Uninstall.exe" /S _?=%s\r\nexit /b %%errorlevel%%\r\n' "$windowsPrograms" "$windowsPrograms" >"$work/uninstall.bat"
wine cmd /c "$(winepath -w "$work/uninstall.bat")" >/dev/null 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "uninstalling while the program runs reported success"
[ "$installed" = "$(snapshot; cd "$programs" && ls -l --time-style=+%s)" ] || fail "installing or uninstalling while the program runs changed something"
cmp -s "$programs/SortSources.exe" "$built" || fail "the running program's file was changed"
kill "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
program_pid=
wineserver -w

wine "$programs/Uninstall.exe" /S
waitFor test ! -e "$programs" || fail "the program's folder is still there: $(ls "$programs")"
wineserver -w
after=$(snapshot)
[ "$before" = "$after" ] || fail "uninstalling left these differences: $(diff <(echo "$before") <(echo "$after"))"
echo "installed, shown, uninstalled: nothing left, nothing else touched"
