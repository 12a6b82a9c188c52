#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12; installs nothing
# that is already there. Wine comes in both bitnesses: the 64-bit loader
# (wine64) and the 32-bit one (wine32 from the i386 architecture) for the
# shipped 32-bit programs.
set -euo pipefail
packages=(cmake ninja-build make g++-mingw-w64-i686-posix gcc-mingw-w64-x86-64-posix
          g++-mingw-w64-x86-64-posix googletest wine wine64 wine32:i386 xvfb
          xdotool imagemagick)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
