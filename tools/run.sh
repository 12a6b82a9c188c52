#!/usr/bin/env bash
# The main job: build, then run the suite against the simulated bus.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh"
source "$top/tools/wine-env.sh"
tq_wine_start
trap tq_wine_stop EXIT
echo "Nothing to run yet."
