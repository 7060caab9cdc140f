#!/bin/sh
# sort_bench FILE sorts in the user's locale, as the window does: under Shift_JIS, "あ" before a TAB
# is one character, so "AA<TAB>" (two) comes first; read as UTF-8 its two bytes would count two,
# and the lines would stay in their order. The locale is made for the test where the system lacks it.
set -eu
bench=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.sjis'; then
  localedef -c -i ja_JP -f SHIFT_JIS "$folder/ja_JP.SJIS" >/dev/null 2>&1 || true
  if [ ! -e "$folder/ja_JP.SJIS" ]; then
    echo "localedef cannot make ja_JP.SJIS"
    exit 77
  fi
  LOCPATH=$folder
  export LOCPATH
fi
printf '\202\240\t\rAA\t' >"$folder/glossary.txt"
LC_ALL=ja_JP.SJIS "$bench" "$folder/glossary.txt"
printf 'AA\t\r\n\202\240\t\r\n' >"$folder/expected.txt"
if ! cmp -s "$folder/expected.txt" "$folder/glossary_sorted.txt"; then
  echo "the sorted file is not \"AA<TAB>\" then \"あ<TAB>\":"
  od -An -tx1 "$folder/glossary_sorted.txt"
  exit 1
fi
