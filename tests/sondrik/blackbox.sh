#!/usr/bin/env bash
# Black-box run of the real Sondrik.exe under Wine and Xvfb against the
# default simulated bus, from a folder whose name has blanks: presses
# "Sniff The PCI Bus", reads the report from the window and compares it with
# the golden text, takes a screenshot, opens View > Error Log twice (the
# second viewer replaces the first; the log path has blanks), checks that a
# second copy refuses to run, closes the sniffer (which ends the viewer) and
# reads its log.
# Arguments: bin folder, screenshot file, golden folder.
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../support/blackbox-common.sh"
bin=$1
shot=$2
golden=$3
wine=${TQ_WINE:-/usr/lib/wine/wine64}
work="$bin/sondrik black box"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
cp "$bin/Lorvane.exe" "$work/"
program=$(winpath "$bin/Sondrik.exe")
folder=$(winpath "$work")
export TQ_SIMULATED_BUS
TQ_SIMULATED_BUS=$(winpath "$bin/default-bus.ini")
probe() { run_probe "$bin/SondrikProbe.exe" "$@"; }

sniffer=""
close_sniffer() {
  local id=$sniffer
  sniffer=""
  [ -z "$id" ] || probe close "$id"
}
trap 'close_sniffer || true' EXIT

status=0
probe sniff "$program" "$folder" "$work/memo.txt" || status=$?
sniffer=$(sed -n 's/^pid=//p' "$work/probe.out" | tr -d '\r')
[ $status -eq 0 ]
probe compare "$(winpath "$work/memo.txt")" "$(winpath "$golden/default-bus.txt")"
sleep 1
import -window root "$shot"
echo "screenshot: $shot"

probe viewer "$sniffer" "$(winpath "$work/viewer1.txt")"
viewer1=$(sed -n 's/^viewer=//p' "$work/probe.out" | tr -d '\r')
grep -q "PROGRAM START" viewer1.txt
grep -q "End of PCI Sniff Report" viewer1.txt
echo "the viewer shows the sniffer's log"
import -window root "${shot%.png}-viewer.png"
probe viewer "$sniffer" "$(winpath "$work/viewer2.txt")" "$viewer1"
viewer2=$(sed -n 's/^viewer=//p' "$work/probe.out" | tr -d '\r')
probe ended "$viewer1"
echo "the second viewer replaced the first"

probe second "$program" "$folder"
close_sniffer
probe ended "$viewer2"
echo "closing the sniffer ended the viewer"

log="$work/Sondrik.Log"
grep -q "WINDRIVER Version 10.20" "$log"
grep -q "SETTING PRIORITY OF APPLICATION TO HIGH" "$log"
grep -q "End of PCI Sniff Report" "$log"
grep -q -- "------------------PROGRAM END--------------------" "$log"
[ "$(grep -c -- "PROGRAM START" "$log")" -eq 1 ] || { echo "the second copy wrote to the log"; exit 1; }
echo "the log holds the version, the report and both banners"
echo "blackbox run passed"
