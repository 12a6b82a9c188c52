#!/usr/bin/env bash
# The main job: build, then run both card libraries against the simulated
# cards of simbus/default-bus.ini (TqBenchRun loads them as the operator
# programs do and prints what each card answers), then show the TQ31 library's
# log in the log viewer. With a display of your own the viewer stays until you
# close it; on the virtual display a screenshot is saved and the viewer closed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
"$top/tools/build.sh"
had_display=${DISPLAY:-}
source "$top/tools/wine-env.sh"
tq_wine_start
trap tq_wine_stop EXIT
# The shipped 32-bit build; the 64-bit one only where 32-bit code cannot run.
bin=$build/win32/bin
wine=$TQ_WINE32
if ! tq_runs_32bit; then
  echo "32-bit code does not run on this machine: $tq_no_32bit; running the win64 build instead."
  bin=$build/win64/bin
  wine=$TQ_WINE
fi
run=$build/run
mkdir -p "$run" && cd "$run"
winpath() { "$TQ_WINE" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
export TQ_SIMULATED_BUS
TQ_SIMULATED_BUS=$(winpath "$top/simbus/default-bus.ini")
status=0
"$wine" "$bin/TqBenchRun.exe" 2>/dev/null </dev/null || status=$?
log=$(winpath "$run/TQ31DLL.Log")
if [ -n "$had_display" ]; then
  "$wine" "$bin/Lorvane.exe" "$log" 2>/dev/null </dev/null
else
  "$wine" "$bin/Lorvane.exe" "$log" >/dev/null 2>&1 </dev/null &
  viewer=$!
  sleep 5
  import -window root "$run/lorvane.png" 2>/dev/null && echo "Log viewer screenshot: $run/lorvane.png"
  kill "$viewer" 2>/dev/null || true
fi
exit $status
