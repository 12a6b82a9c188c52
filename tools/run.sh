#!/usr/bin/env bash
# The main job: build, then run the suite against the simulated bus.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh"
source "$top/tools/wine-env.sh"
tq_wine_start
trap tq_wine_stop EXIT
# Until the operator programs exist: the log viewer on a log that the suite
# wrote (a test's run of the common library's log); runs until it is closed.
run=$build/win64/bin/run
mkdir -p "$run" && cd "$run"
"$TQ_WINE" ../prompts_tests.exe --gtest_filter='ApplicationHelpers.*' >/dev/null 2>&1 </dev/null
"$TQ_WINE" ../Lorvane.exe "$("$TQ_WINE" winepath -w "$run/PromptsTest.Log" 2>/dev/null | tr -d '\r')"
