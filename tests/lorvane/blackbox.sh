#!/usr/bin/env bash
# Black-box run of the real Lorvane.exe under Wine and Xvfb: starts it on a
# log that the suite wrote, reads the window's caption and memo from outside,
# takes a screenshot and closes it. Arguments: bin folder, screenshot file.
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../support/blackbox-common.sh"
bin=$1
shot=$2
wine=${TQ_WINE:-/usr/lib/wine/wine64}
work=$bin/lorvane-blackbox
rm -rf "$work"
mkdir -p "$work"
cd "$work"
program=$(winpath "$bin/Lorvane.exe")
folder=$(winpath "$work")
probe() { run_probe "$bin/LorvaneProbe.exe" "$@"; }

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
