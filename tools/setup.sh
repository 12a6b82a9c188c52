#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12; installs nothing
# that is already there.
set -euo pipefail
packages=(cmake ninja-build make g++-mingw-w64-i686-posix gcc-mingw-w64-x86-64-posix
          g++-mingw-w64-x86-64-posix googletest wine wine64 xvfb
          xdotool imagemagick)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
