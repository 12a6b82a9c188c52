#!/usr/bin/env bash
# Black-box run of the real Tq26P.exe under Wine against one simulated TQ27
# card: File > Recall while the card window is open. Before, the window shows
# the configuration file's set-up (RRC filter, IRIG A) and the bit error rate
# test that the operator switched on, with its rows. After the recall every
# page shows the recalled file's set-up (no filter, IRIG B, the test off and
# its rows gone), and the card was sent it, the file's loop bandwidth "8"
# (the extended list's "0.01") as the normal list's "0.01". Arguments: bin
# folder, folder for the pictures.
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../support/blackbox-common.sh"
blackbox_arguments "$@"
fresh_work_folder tq26p-recall Tq26P.exe TQ27DLL.dll TqSimBus.dll
one_tq27_bus bus.ini journal.txt
export TQ_SIMULATED_BUS
TQ_SIMULATED_BUS=$(winpath "$work/bus.ini")

printf '[Card Position Area CardNum_0]\r\nCard 1_left=460\r\nCard 1_top=40\r\nCard 1_WasVisible=YES\r\n' \
  >"${work}Tq27Last.pos"
printf '[BITSYNC_0]\r\nModel=TQ26_20\r\nInputCode=NRZL\r\nLoopBandwidth=0.05\r\nBitRate=2000000\r\nBitDecisionDetector=NO\r\n[IRIG_0]\r\nSourceFormat=IRIG A\r\n' \
  >TQ26PCFG.CFG
printf '[BITSYNC_0]\r\nModel=TQ26_20\r\nInputCode=NRZL\r\nLoopBandwidth=8\r\nBitRate=100000\r\nBitDecisionDetector=YES\r\n[IRIG_0]\r\nSourceFormat=IRIG B\r\n' \
  >RANGE7.TQ26P

probe() { run_probe "$bin/Tq26PProbe.exe" "$@"; }
pid=""
cleanup() { [ -z "$pid" ] || probe close "$pid" 20000 >/dev/null 2>&1 || true; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
has() { grep -qxF -- "$2" "$1"; }
commands() { tr -d '\r' <journal.txt | grep '^D1 W S3 000E' | awk '{print $5}' | tr '\n' ' '; }

probe start "$(winpath "$work/Tq26P.exe")" "$(winpath "$work")" >/dev/null
pid=$(sed -n 's/^pid=//p' probe.out)
probe wait "$pid" "TQ26P Card 1" 60000 >/dev/null || fail "no card window"
sleep 1
probe texts "$pid" "TQ26P Card 1" >before.txt
for text in "USE RRC FILTER" "IRIG A" "2.0 Mbps" "0.05"; do
  has before.txt "$text" || fail "before the recall the window lacks '$text'"
done

# The operator switches the bit error rate test on, on the Link Analysis page.
probe click "$pid" "TQ26P Card 1" SysTabControl32 80 10 >/dev/null
sleep 1
probe clicktext "$pid" "TQ26P Card 1" "Disabled" >/dev/null || fail "no Bert Mode field"
probe wait "$pid" "*TQ26P Card 1" 5000 >/dev/null || fail "the BERT click did not mark the window changed"
probe shown "$pid" "*TQ26P Card 1" >analysis-before.txt
has analysis-before.txt "Enabled" && has analysis-before.txt "BER" || fail "the test's rows are not shown"
sent_before=$(commands)

probe recall "$pid" "$(winpath "$work/RANGE7.TQ26P")" || fail "recall: $(cat probe.out)"
probe wait "$pid" "Tq26P  Ver 4.11  RANGE7" 10000 >/dev/null || fail "the recall did not name RANGE7"
probe wait "$pid" "TQ26P Card 1" 5000 >/dev/null || fail "the card window is still marked changed"
sleep 1
# Rate 100 000 bps, then the loop bandwidth byte of "0.01" (8D; the unlimited
# 8 went as 82, "0.2"), then NRZL and the detector "NONE" further on.
sent=$(commands)
case "${sent#"$sent_before"}" in
  *"90 10 21 30 40 50 60 70 8D A0"*) echo "the recalled set-up reached the card with the 0.01 loop bandwidth" ;;
  *) fail "recalled set-up not in the journal: ${sent#"$sent_before"}" ;;
esac
probe shown "$pid" "TQ26P Card 1" >analysis-after.txt
has analysis-after.txt "Disabled" || fail "Bert Mode does not read Disabled after the recall"
for text in "Enabled" "BER" "Error Count" "Pattern Source"; do
  has analysis-after.txt "$text" && fail "'$text' still shown after the recall"
done
import -window root "$shots/tq26p-recall-analysis.png"

probe click "$pid" "TQ26P Card 1" SysTabControl32 20 10 >/dev/null
sleep 1
probe shown "$pid" "TQ26P Card 1" >setup-after.txt
for text in "NONE" "IRIG B" "0.1 Mbps" "0.01"; do
  has setup-after.txt "$text" || fail "after the recall the Setup page lacks '$text'"
done
for text in "USE RRC FILTER" "IRIG A" "2.0 Mbps"; do
  has setup-after.txt "$text" && fail "after the recall the Setup page still shows '$text'"
done
import -window root "$shots/tq26p-recall-setup.png"

probe close "$pid" 10000 >/dev/null || fail "close"
pid=""
grep -q "LastSetupFile=.*RANGE7.TQ26P" TQ26PCFG.CFG || fail "the configuration does not name the recalled file"
echo "recall run passed; pictures in $shots"
