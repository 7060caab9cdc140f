#!/usr/bin/env bash
# A release is made from a commit only: in a work tree with a changed file, a staged change or a
# file not yet added, scripts/release.sh says so, names the file, and makes nothing.
set -euo pipefail
release="$(cd "$(dirname "$0")/../.." && pwd)/scripts/release.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
case=0
while IFS='|' read -r what change file; do
  tree="$scratch/tree-$((case += 1))"
  mkdir -p "$tree/scripts"
  cp "$release" "$tree/scripts/"
  printf 'a\tb\r\n' >"$tree/glossary.txt"
  git -C "$tree" init -q
  git -C "$tree" add .
  git -C "$tree" -c user.name=t -c user.email=t@t.invalid commit -q -m first
  (cd "$tree" && eval "$change")
  if (cd "$tree" && scripts/release.sh) </dev/null >"$scratch/said" 2>&1; then fail "$what: the release went ahead"; fi
  grep -q "changes that are not committed" "$scratch/said" || fail "$what: the release said: $(cat "$scratch/said")"
  grep -q "$file" "$scratch/said" || fail "$what: the release did not name $file: $(cat "$scratch/said")"
  [ ! -e "$tree/dist" ] || fail "$what: the release made dist/"
  echo "refused with $what"
done <<'CASES'
a changed file|printf 'b\ta\r\n' >glossary.txt|glossary.txt
a staged change|printf 'b\ta\r\n' >glossary.txt; git add glossary.txt|glossary.txt
a file not yet added|printf 'new' >notes.txt|notes.txt
CASES
