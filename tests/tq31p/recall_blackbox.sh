#!/usr/bin/env bash
# Black-box run of the real Tq31P.exe under Wine against one simulated TQ31
# card: File > Recall while the card window is open on its "Irig" page,
# which shows the configuration file's IRIG A. After the recall that page
# shows the recalled file's IRIG G from the external source, the "Setup" page
# its bit rate and detector, and the card was sent the recalled set-up.
# Arguments: bin folder, folder for the pictures.
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../support/blackbox-common.sh"
blackbox_arguments "$@"
fresh_work_folder tq31p-recall Tq31P.exe TQ31DLL.dll TqSimBus.dll
mkdir -p SYSTEM/ERLOGS
fail() { echo "FAILED: $*"; exit 1; }
has() { grep -qxF -- "$2" "$1"; }

printf '[SimulatedBus]\r\nDevices=1\r\n[Device1]\r\nKind=TQ31\r\nBridge=9080\r\nBus=2\r\nSlot=4\r\nFrameJournal=%s\\frames.txt\r\n' \
  "$(winpath "$work")" >bus.ini
export TQ_SIMULATED_BUS
TQ_SIMULATED_BUS=$(winpath "$work/bus.ini")
printf '[Position Area Main]\r\nLeft=10\r\nTop=10\r\n[Card Position Area CardNum_0]\r\nCard 1_left=10\r\nCard 1_top=90\r\nCard 1_WasVisible=YES\r\n' \
  >"${work}Tq31Last.pos"
printf '[IRIG_0]\r\nSourceFormat=IRIG A\r\n[BITSYNC_0_0]\r\nBitrate=2000000\r\n' >TQ31CFG.CFG
printf '[IRIG_0]\r\nSourceFormat=IRIG G\r\nSourceExternal=YES\r\nFlywheelEnabled=NO\r\n[BITSYNC_0_0]\r\nBitrate=3000000\r\nBitDm=1\r\nRrcFilterBeta=70\r\n' \
  >RANGE7.TQ31

probe() { run_probe "$bin/Tq31Probe.exe" "$@"; }
pid=""
cleanup() { [ -z "$pid" ] || "$wine" "$bin/Tq31Probe.exe" kill "$pid" >/dev/null 2>&1 </dev/null || true; }
trap cleanup EXIT

probe start "$(winpath "$work/Tq31P.exe")" "$(winpath "$work")" >/dev/null || fail "start: $(cat probe.out)"
pid=$(sed -n 's/^pid=//p' probe.out)
probe window "$pid" "TQ31 Card 1" >/dev/null || fail "no card window"
probe page "$pid" "TQ31 Card 1" 3 >/dev/null || fail "no Irig page"
sleep 1
probe shown "$pid" "TQ31 Card 1" >irig-before.txt
has irig-before.txt "IRIG A" && has irig-before.txt "Internal RTC" || fail "before the recall: $(tr '\n' '|' <irig-before.txt)"

probe recall "$pid" "$(winpath "$work/RANGE7.TQ31")" || fail "recall: $(cat probe.out)"
probe window "$pid" "Tq31App  Ver 1.00  RANGE7" >/dev/null || fail "the recall did not name RANGE7"
sleep 1
probe shown "$pid" "TQ31 Card 1" >irig-after.txt
for text in "IRIG G" "External" "Off"; do
  has irig-after.txt "$text" || fail "after the recall the Irig page lacks '$text'"
done
for text in "IRIG A" "Internal RTC" "Not Loaded"; do
  has irig-after.txt "$text" && fail "after the recall the Irig page still shows '$text'"
done
import -window root "$shots/tq31p-recall-irig.png"
# Channel 0's set-up frame with the recalled 3 000 000 bps (00 2D C6 C0).
grep -Eq "^1000 [0-9A-F][048C] 00 2D C6 C0" frames.txt || fail "the recalled set-up did not reach the card"

probe page "$pid" "TQ31 Card 1" 0 >/dev/null || fail "no Setup page"
sleep 1
probe shown "$pid" "TQ31 Card 1" >setup-after.txt
for text in "3.0000 MBps" "RRC   0.7"; do
  has setup-after.txt "$text" || fail "after the recall the Setup page lacks '$text'"
done
import -window root "$shots/tq31p-recall-setup.png"

probe close "$pid" | grep -q "exit=" || fail "close"
pid=""
grep -q "LastSetupFile=.*RANGE7.TQ31" TQ31CFG.CFG || fail "the configuration does not name the recalled file"
echo "recall run passed; pictures in $shots"
