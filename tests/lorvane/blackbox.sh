#!/usr/bin/env bash
# Black-box run of the real Lorvane.exe under Wine and Xvfb: starts it on a
# log that the suite wrote, reads the window's caption and memo from outside,
# takes a screenshot and closes it. Arguments: bin folder, screenshot file.
set -euo pipefail
bin=$1
shot=$2
wine=${TQ_WINE:-/usr/lib/wine/wine64}
work=$bin/lorvane-blackbox
rm -rf "$work"
mkdir -p "$work"
cd "$work"
winpath() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
program=$(winpath "$bin/Lorvane.exe")
folder=$(winpath "$work")
# Output goes to a file, never a pipe: the started viewer inherits the
# probe's output, and a pipe would then never see its end.
probe() {
  local status=0
  "$wine" "$bin/LorvaneProbe.exe" "$@" >"$work/probe.out" 2>&1 </dev/null || status=$?
  tr -d '\r' <"$work/probe.out"
  return $status
}

# Starts a viewer and keeps its process id, so that it is ended even when a
# check fails.
viewer=""
start_viewer() {
  local status=0
  probe start "$@" || status=$?
  viewer=$(sed -n 's/^pid=//p' "$work/probe.out" | tr -d '\r')
  return $status
}
close_viewer() {
  local id=$viewer
  viewer=""
  [ -z "$id" ] || probe close "$id"
}
trap 'close_viewer || true' EXIT

# 1. A real log: the viewer's own, written by a run without a path.
start_viewer "$program" "\"$program\"" "$folder" "VIEW LOG FILE : " "$work/empty.txt"
close_viewer
grep -q -- "------------------PROGRAM END--------------------" Lorvano.Log
cp Lorvano.Log Viewed.Log
printf '000007  351:05:00:00.000000  line from the blackbox run\r\n' >> Viewed.Log

# 2. Started as the sniffer starts it: the log path is the whole command line.
log=$(winpath "$work/Viewed.Log")
start_viewer "$program" "$log" "$folder" "VIEW LOG FILE : Viewed" "$work/memo.txt"
cmp "$work/memo.txt" Viewed.Log
echo "memo shows the whole log"
sleep 1
import -window root "$shot"
echo "screenshot: $shot"
close_viewer

# 3. Started by hand: the quoted program path, a blank and the path.
start_viewer "$program" "\"$program\" $log" "$folder" "VIEW LOG FILE : Viewed" "$work/memo2.txt"
cmp "$work/memo2.txt" Viewed.Log
close_viewer
grep -q -- "------------------PROGRAM END--------------------" Lorvano.Log
echo "blackbox run passed"
