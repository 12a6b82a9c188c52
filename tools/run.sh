#!/usr/bin/env bash
# The main job: build, then run a program of the suite under Wine against the
# simulated cards of simbus/default-bus.ini.
#
#   bash tools/run.sh            Tq31P, the TQ31 operator program, with the
#                                card windows of both TQ31 cards open
#   bash tools/run.sh Lorvane    both card libraries (TqBenchRun), then the
#                                log viewer on the TQ31 library's log
#   bash tools/run.sh Tq26P      Tq26P, the TQ27 operator program, with the
#                                card window of the TQ27 card open
#   bash tools/run.sh Sondrik    the PCI bus sniffer: presses "Sniff The PCI
#                                Bus" and saves the report's screenshot
#   bash tools/run.sh Feldrun    the driver installer, its InstallFiles with
#                                the built plug-ins and their batch files
#   bash tools/run.sh NAME       any other built program NAME.exe
#
# With a display of your own the program stays until you close it; on the
# virtual display screenshots are saved under build/run/ and the program is
# closed. Programs run 32-bit (build/win32) where this machine runs 32-bit
# code, else the 64-bit build of the same sources.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-Tq31P}
"$top/tools/setup.sh"
"$top/tools/build.sh"
had_display=${DISPLAY:-}
source "$top/tools/wine-env.sh"
tq_wine_start
trap tq_wine_stop EXIT
run=$build/run
mkdir -p "$run"
probe_bin=$build/win64/bin
# The shipped 32-bit build; the 64-bit one only where 32-bit code cannot run.
bin=$build/win32/bin
wine=$TQ_WINE32
if ! tq_runs_32bit; then
  echo "32-bit code does not run on this machine: $tq_no_32bit; running the win64 build instead."
  bin=$build/win64/bin
  wine=$TQ_WINE
fi
winpath() { "$TQ_WINE" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
probe() { "$TQ_WINE" "$probe_bin/Tq31Probe.exe" "$@" >"$run/probe.out" 2>&1 </dev/null || true; tr -d '\r' <"$run/probe.out"; }
shot() {  # file, optional window caption start of process $pid
  local crop=""
  if [ -n "${2:-}" ]; then crop=$(probe rect "$pid" "$2" | grep -E '^[0-9]+x[0-9]+\+' || true); fi
  if [ -n "$crop" ]; then import -window root -crop "$crop" "$1"; else import -window root "$1"; fi
  echo "screenshot: $1"
}

run_tq31p() {
  local folder=$run/tq31p
  mkdir -p "$folder/SYSTEM/ERLOGS"
  cp "$bin/Tq31P.exe" "$bin/TQ31DLL.dll" "$bin/TqSimBus.dll" "$top/simbus/default-bus.ini" "$folder/"
  # The window-position file lies beside the start folder; both card
  # windows open at start-up.
  local places=${folder}Tq31Last.pos
  if [ ! -f "$places" ]; then
    printf '[Position Area Main]\r\nLeft=10\r\nTop=10\r\n' >"$places"
    printf '[Card Position Area CardNum_0]\r\nCard 1_left=10\r\nCard 1_top=100\r\n' >>"$places"
    printf '[Card Position Area CardNum_1]\r\nCard 2_left=470\r\nCard 2_top=100\r\n' >>"$places"
  fi
  sed -i -e '/^Card [12]_WasVisible=/d' "$places"
  sed -i -e 's/^\(Card 1_top=.*\)$/\1\nCard 1_WasVisible=YES\r/' -e 's/^\(Card 2_top=.*\)$/\1\nCard 2_WasVisible=YES\r/' "$places"
  export TQ_SIMULATED_BUS
  TQ_SIMULATED_BUS=$(winpath "$folder/default-bus.ini")
  cd "$folder"
  if [ -n "$had_display" ]; then
    "$wine" "$folder/Tq31P.exe" 2>/dev/null </dev/null
    return
  fi
  probe start "$(winpath "$folder/Tq31P.exe")" "$(winpath "$folder")" >/dev/null
  pid=$(sed -n 's/^pid=//p' "$run/probe.out")
  probe window "$pid" "TQ31 Card 2"
  sleep 2
  shot "$run/tq31p-screen.png"
  shot "$run/tq31p-main.png" "Tq31App"
  local page=0 name
  for name in setup link-analysis-1 link-analysis-2 irig; do
    probe page "$pid" "TQ31 Card 1" "$page" >/dev/null
    sleep 1
    shot "$run/tq31p-card1-$name.png" "TQ31 Card 1"
    page=$((page + 1))
  done
  probe close "$pid"
  echo "log: $folder/SYSTEM/ERLOGS/Tq31App.Log"
}

run_tq26p() {
  local folder=$run/tq26p
  mkdir -p "$folder/SYSTEM/ERLOGS"
  cp "$bin/Tq26P.exe" "$bin/TQ27DLL.dll" "$bin/TqSimBus.dll" "$top/simbus/default-bus.ini" "$folder/"
  # The window-position file lies beside the start folder; the card window
  # opens at start-up.
  local places=${folder}Tq27Last.pos
  [ -f "$places" ] || printf '[Card Position Area CardNum_0]\r\nCard 1_left=440\r\nCard 1_top=60\r\n' >"$places"
  sed -i -e '/^Card 1_WasVisible=/d' -e 's/^\(Card 1_top=.*\)$/\1\nCard 1_WasVisible=YES\r/' "$places"
  export TQ_SIMULATED_BUS
  TQ_SIMULATED_BUS=$(winpath "$folder/default-bus.ini")
  cd "$folder"
  if [ -n "$had_display" ]; then
    "$wine" "$folder/Tq26P.exe" 2>/dev/null </dev/null
    return
  fi
  local tq26=$probe_bin/Tq26PProbe.exe out=$run/tq26probe.out
  "$TQ_WINE" "$tq26" start "$(winpath "$folder/Tq26P.exe")" "$(winpath "$folder")" >"$out" 2>&1 </dev/null
  pid=$(tr -d '\r' <"$out" | sed -n 's/^pid=//p')
  "$TQ_WINE" "$tq26" wait "$pid" "TQ26P Card 1" 60000 >"$out" 2>&1 </dev/null || true
  sleep 3
  shot "$run/tq26p-screen.png"
  "$TQ_WINE" "$tq26" close "$pid" 20000 >"$out" 2>&1 </dev/null || true
  echo "log: $folder/SYSTEM/ERLOGS/Tq26PApp.Log"
}

run_lorvane() {
  cd "$run"
  export TQ_SIMULATED_BUS
  TQ_SIMULATED_BUS=$(winpath "$top/simbus/default-bus.ini")
  local status=0
  "$wine" "$bin/TqBenchRun.exe" 2>/dev/null </dev/null || status=$?
  local log
  log=$(winpath "$run/TQ31DLL.Log")
  if [ -n "$had_display" ]; then
    "$wine" "$bin/Lorvane.exe" "$log" 2>/dev/null </dev/null
  else
    "$wine" "$bin/Lorvane.exe" "$log" >/dev/null 2>&1 </dev/null &
    local viewer=$!
    sleep 5
    shot "$run/lorvane.png"
    kill "$viewer" 2>/dev/null || true
  fi
  return $status
}

run_other() {
  local exe=$bin/$program.exe
  [ -f "$exe" ] || { echo "no such program: $program ($exe)"; exit 2; }
  local folder=$run/$program
  mkdir -p "$folder/SYSTEM/ERLOGS"
  cp "$bin"/*.exe "$bin"/*.dll "$top/simbus/default-bus.ini" "$folder/" 2>/dev/null || true
  export TQ_SIMULATED_BUS
  TQ_SIMULATED_BUS=$(winpath "$folder/default-bus.ini")
  cd "$folder"
  if [ -n "$had_display" ]; then
    "$wine" "$folder/$program.exe" 2>/dev/null </dev/null
  else
    "$wine" "$folder/$program.exe" >/dev/null 2>&1 </dev/null &
    local started=$!
    sleep 5
    shot "$run/$(echo "$program" | tr 'A-Z' 'a-z').png"
    kill "$started" 2>/dev/null || true
  fi
}

run_sondrik() {
  local folder=$run/Sondrik
  mkdir -p "$folder"
  cp "$bin/Sondrik.exe" "$bin/Lorvane.exe" "$bin/TqSimBus.dll" "$top/simbus/default-bus.ini" "$folder/"
  export TQ_SIMULATED_BUS
  TQ_SIMULATED_BUS=$(winpath "$folder/default-bus.ini")
  cd "$folder"
  if [ -n "$had_display" ]; then
    "$wine" "$folder/Sondrik.exe" 2>/dev/null </dev/null
    return
  fi
  local sniff=$probe_bin/SondrikProbe.exe status=0
  "$TQ_WINE" "$sniff" sniff "$(winpath "$folder/Sondrik.exe")" "$(winpath "$folder")" "$(winpath "$run/sondrik-report.txt")" \
    >"$run/probe.out" 2>&1 </dev/null || status=$?
  tr -d '\r' <"$run/probe.out"
  pid=$(sed -n 's/^pid=//p' "$run/probe.out" | tr -d '\r')
  sleep 1
  shot "$run/sondrik.png"
  [ -z "$pid" ] || "$TQ_WINE" "$sniff" close "$pid" >/dev/null 2>&1 </dev/null || true
  echo "report: $run/sondrik-report.txt  log: $folder/Sondrik.Log"
  return $status
}

run_feldrun() {
  local folder=$run/Feldrun
  mkdir -p "$folder/InstallFiles" "$folder/System/ErLogs"
  cp "$bin/Feldrun.exe" "$folder/"
  # The plug-ins are built in the 64-bit tree; the vendor's driver file and
  # its two batch files are not ours and are not put there.
  cp "$top"/feldrun/InstallFiles/*.Bat "$build"/win64/bin/TQ??V?.sys "$folder/InstallFiles/"
  cd "$folder"
  if [ -n "$had_display" ]; then
    "$wine" "$folder/Feldrun.exe" 2>/dev/null </dev/null
    return
  fi
  # Its first-start place (900, 200) runs off the 1280-wide virtual screen.
  [ -f FeldrunConfig.cfg ] || printf '[Main Area]\r\nMainScreenPosX=420\r\nMainScreenPosY=200\r\n' >FeldrunConfig.cfg
  "$wine" "$folder/Feldrun.exe" >/dev/null 2>&1 </dev/null &
  local started=$!
  sleep 5
  shot "$run/feldrun.png"
  kill "$started" 2>/dev/null || true
}

case "$program" in
  Tq31P) run_tq31p ;;
  Tq26P) run_tq26p ;;
  Lorvane) run_lorvane ;;
  Sondrik) run_sondrik ;;
  Feldrun) run_feldrun ;;
  *) run_other ;;
esac
