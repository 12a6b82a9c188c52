#!/usr/bin/env bash
# Configures and builds both trees: $TQ_BUILD_DIR/win32 (the shipped 32-bit
# programs and libraries) and $TQ_BUILD_DIR/win64 (the same sources for
# x86_64, where the tests run, and the kernel plug-ins).
# Extra arguments go to both builds (for example --target common).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TQ_BUILD_DIR:-$top/build}
jobs=${TQ_JOBS:-$(nproc)}
for arch in win32 win64; do
  toolchain=$top/cmake/toolchain-i686-mingw.cmake
  [ "$arch" = win64 ] && toolchain=$top/cmake/toolchain-x86_64-mingw.cmake
  cmake -S "$top" -B "$build/$arch" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" >/dev/null
  cmake --build "$build/$arch" -j "$jobs" "$@"
done
