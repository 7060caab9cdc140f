#!/usr/bin/env bash
# Makes the release of the last commit twice, from two fresh clones in folders of different
# names, one after the other, under different umasks, time zones and languages, and compares their
# SHA256SUMS: the same commit must give the same bytes. The two releases stay in
# build/reproducible/ to be compared further when they differ.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-dependencies.sh" --release
out="$root/build/reproducible"
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/sort-sources-twice.XXXXXX")
trap 'rm -rf "$work"' EXIT
git clone -q --no-local "$root" "$work/first/sort-sources"
git clone -q --no-local "$root" "$work/second/elsewhere/checkout"
echo "=== First release, from $work/first/sort-sources"
(umask 022 && cd "$work/first/sort-sources" &&
  TZ=UTC LANG=C.UTF-8 scripts/release.sh --no-checks --into "$out/first") >"$out/first.log" 2>&1 ||
  { tail -n 30 "$out/first.log"; exit 1; }
echo "=== Second release, from $work/second/elsewhere/checkout"
(umask 077 && cd "$work/second/elsewhere/checkout" &&
  TZ=Asia/Tokyo LANG=ja_JP.UTF-8 scripts/release.sh --no-checks --into "$out/second") >"$out/second.log" 2>&1 ||
  { tail -n 30 "$out/second.log"; exit 1; }
cat "$out/first/SHA256SUMS"
if cmp -s "$out/first/SHA256SUMS" "$out/second/SHA256SUMS"; then
  echo "The two releases are byte for byte the same."
else
  echo "The two releases differ:"
  diff "$out/first/SHA256SUMS" "$out/second/SHA256SUMS" || true
  exit 1
fi
