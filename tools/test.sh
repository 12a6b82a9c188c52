#!/usr/bin/env bash
# Builds both trees, then runs every test program of each under Wine: the
# win32 tree (the shipped 32-bit build) with Wine's 32-bit loader, the win64
# tree with the 64-bit one. The kernel plug-ins' smoke test (win64) drives the
# drivers with the 32-bit client. On a machine that runs no 32-bit code the
# win64 tree runs alone, and the script says so; the win64 tree's
# program_folder tests check the 32-bit images without running them
# (machine type, exports, imports), on every machine.
# Extra arguments go to both ctest runs (for example -R common).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh"
source "$top/tools/wine-env.sh"
tq_wine_start
trap tq_wine_stop EXIT

trees=(win64)
if tq_runs_32bit; then
  trees=(win32 win64)
  export TQ_KP_SMOKE_CLIENT=$build/win32/bin/kplugin_smoke.exe
  export TQ_KP_SMOKE_WINE=$TQ_WINE32
else
  echo "32-bit code does not run on this machine: $tq_no_32bit; running the win64 tree's tests alone" \
       "(program_folder_layout and program_folder_images check the 32-bit images without running them)."
fi

# One tree after the other: both share the prefix, the display and the
# system-wide names of Wine's server (card mutexes, services).
status=0
for tree in "${trees[@]}"; do
  wine=$TQ_WINE
  [ "$tree" = win32 ] && wine=$TQ_WINE32
  echo "== tests of build/$tree (loader $wine)"
  # A failed test runs once more: when several Wine processes start at once,
  # Wine now and then fails to start one at all (no output, ~0.02 s). The
  # first try's output stays in the log.
  TQ_WINE=$wine ctest --test-dir "$build/$tree" --output-on-failure -j "${TQ_TEST_JOBS:-4}" \
    --repeat until-pass:2 "$@" || status=1
done
exit $status
