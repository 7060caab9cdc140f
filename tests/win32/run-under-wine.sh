#!/bin/sh
# Runs a Windows program under Wine as a Japanese desktop would (ANSI code page 932), in a Wine
# prefix of its own that is made on first use.
prefix="${SORT_SOURCES_WINEPREFIX:-${TMPDIR:-/tmp}/sort-sources-wineprefix}"
export WINEPREFIX="$prefix" WINEDEBUG=-all LC_ALL=ja_JP.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$prefix"
(
  flock 9
  [ -f "$prefix/system.reg" ] || wineboot --init >/dev/null 2>&1
) 9>"$prefix.lock"
exec wine "$@" 2>/dev/null
