#!/usr/bin/env bash
# Installs from Debian's packages whatever is missing: with --program only what building and
# starting the program needs, with --web what building and serving the browser page needs, with
# --release what making a release and trying its artifacts needs, otherwise everything the tests
# need too. Runs apt-get as root (through sudo when not root).
set -euo pipefail

program=(cmake make g++ pkg-config qt6-base-dev qt6-wayland libgl-dev fonts-noto-cjk fonts-freefont-ttf xvfb xauth)
web=(cmake make emscripten nodejs python3)
release=(git mingw-w64 nsis dpkg-dev zip unzip lintian wine wine64 xvfb xdotool x11-utils
         chromium chromium-driver python3-selenium)
tests=(libgtest-dev googletest clang libclang-rt-14-dev mingw-w64 wine wine64 locales
       desktop-file-utils appstream dpkg-dev xdotool x11-utils weston nsis binutils
       chromium chromium-driver python3-selenium firefox-esr webkit2gtk-driver)
case "${1:-}" in
  --program) packages=("${program[@]}") ;;
  --web) packages=("${web[@]}") ;;
  --release) packages=("${program[@]}" "${web[@]}" "${release[@]}") ;;
  *) packages=("${program[@]}" "${web[@]}" "${release[@]}" "${tests[@]}") ;;
esac

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
# The page's Firefox tests install their packages with npm: Debian's, unless a Node.js from
# elsewhere, which brings its own npm (and conflicts with Debian's), is there.
if [ -z "${1:-}" ] && ! command -v npm >/dev/null; then missing+=(npm); fi
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

# Wine takes the Japanese ANSI code page (932) from this locale, and needs it to name files in Japanese.
if [ -z "${1:-}" ] && ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  as_root localedef -i ja_JP -c -f UTF-8 ja_JP.UTF-8
fi
