#!/usr/bin/env bash
# Builds both trees, then runs every test program of the win64 tree under
# Wine. Extra arguments go to ctest (for example -R common).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh"
source "$top/tools/wine-env.sh"
tq_wine_start
trap tq_wine_stop EXIT
ctest --test-dir "$build/win64" --output-on-failure -j "${TQ_TEST_JOBS:-4}" "$@"
