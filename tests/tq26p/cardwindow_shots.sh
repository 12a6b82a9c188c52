#!/usr/bin/env bash
# Screenshots of a TQ27 card window of the real Tq26P.exe under Wine against
# one simulated TQ27 card: the Setup page, then the Link Analysis page with
# the bit error rate test on after a few link-analysis passes. Each picture
# is checked for the texts an operator reads there. Arguments: bin folder,
# folder for the pictures.
set -euo pipefail
shots=$2
mkdir -p "$shots"
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/run-folder.sh" "$1" tq26p-shots

use_one_card_bus LockBits=3

# Card 1's window open at the last exit; the bit error rate test is off in
# any stored set-up, so it is switched on by a click on "Bert Mode" below.
card1_open_at_last_exit

probe start "$program" "$folder" >/dev/null
pid=$(sed -n 's/^pid=//p' probe.out)
probe wait "$pid" "TQ26P Card 1" 60000 >/dev/null || fail "no card window"
sleep 2
probe texts "$pid" "TQ26P Card 1" >setup.txt
for text in "Bitsync" "Bit Rate" "1.024 Mbps" "Loop Width" "IRIG" "REALTIME" "Re Load"; do
  grep -qxF "$text" setup.txt || fail "Setup page lacks '$text'"
done
import -window root "$shots/tq26p-card-setup.png"

probe click "$pid" "TQ26P Card 1" SysTabControl32 80 10 >/dev/null
sleep 1
probe clicktext "$pid" "TQ26P Card 1" "Disabled" >/dev/null || fail "no Bert Mode field"
probe wait "$pid" "*TQ26P Card 1" 5000 >/dev/null || fail "the BERT click did not mark the window changed"
sleep 4
probe texts "$pid" "*TQ26P Card 1" >analysis.txt
for text in "Enabled" "Not Loaded" "Bit Rate" "1024000" "Offset Freq (Hz)" "Enable Startup Auto Test"; do
  grep -qxF "$text" analysis.txt || fail "Link Analysis page lacks '$text'"
done
import -window root "$shots/tq26p-card-analysis.png"
echo "pictures in $shots"
