#!/usr/bin/env bash
# Black-box runs of the real Tq31P.exe under Wine and Xvfb, each in a folder
# of its own laid out as on a PC (program, card library, SYSTEM\ERLOGS):
#   1. without the card library: one "FATAL ERROR" box, no cards, the
#      sections of earlier cards kept in TQ31CFG.CFG;
#   2. with the library but no cards: simulation, card windows open, and no
#      bit synchronizer call reaches the library;
#   3. against the simulated bus with two TQ31 cards: the remembered card
#      windows open and send their set-ups (seen in the cards' frame
#      journals), a second start is refused with "RUN FAIL", and a clean
#      close writes both files and ends the log.
# Arguments: bin folder, screenshot folder.
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../support/blackbox-common.sh"
bin=$1
shots=$2
wine=${TQ_WINE:-/usr/lib/wine/wine64}
work=$bin/tq31p-blackbox
rm -rf "$work" "$work"*Tq31Last.pos
mkdir -p "$work" "$shots"
fail() { echo "FAILED: $*"; exit 1; }

source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/blackbox-tq31p.sh"
trap kill_started EXIT

caption_of() { probe window "$1" "$2" | sed -n 's/^caption=//p'; }
expect_in() {  # file, text
  grep -qF -- "$2" "$1" || fail "\"$2\" not in $1"
}

# 1. No card library.
nolib=$work/nolib
lay_out "$nolib" no
printf '[BITSYNC_2_0]\r\nBitrate=777000\r\n[IRIG_2]\r\nSourceFormat=IRIG A\r\n' >"$nolib/TQ31CFG.CFG"
unset TQ_SIMULATED_BUS
start "$nolib"
box=$(probe box "$pid" "FATAL ERROR") || fail "no FATAL ERROR box: $box"
case "$box" in
  *"TQ31 DLL FAILED TO LOAD The DLL "*"TQ31DLL.dll Does NOT exist.  Ensure It exists!!"*) ;;
  *) fail "FATAL ERROR text: $box" ;;
esac
caption=$(caption_of "$pid" "Tq31App")
[ "$caption" = "Tq31App  Ver 1.00  " ] || fail "caption without library: \"$caption\""
sleep 1
if probe captions "$pid" | grep -q "FATAL ERROR"; then fail "a second FATAL ERROR box"; fi
probe close "$pid" | grep -q "exit=" || fail "close without library"
expect_in "$nolib/SYSTEM/ERLOGS/Tq31App.Log" "TQ31 DLL FAILED TO LOAD"
expect_in "$nolib/SYSTEM/ERLOGS/Tq31App.Log" "PROGRAM END"
expect_in "$nolib/TQ31CFG.CFG" "LastSetupFile"
expect_in "$nolib/TQ31CFG.CFG" "Bitrate=777000"      # an absent card's set-up is kept
expect_in "$nolib/TQ31CFG.CFG" "SourceFormat=IRIG A"
[ -f "${nolib}Tq31Last.pos" ] || fail "no position file beside the start folder"
echo "1. without the library: one FATAL ERROR box, no cards, files written, absent card kept"

# 2. The library finds no card: simulation with two cards, both windows open.
sim=$work/sim
lay_out "$sim" yes
printf '[Card Position Area CardNum_0]\r\nCard 1_WasVisible=YES\r\n[Card Position Area CardNum_1]\r\nCard 2_WasVisible=YES\r\n' \
  >"${sim}Tq31Last.pos"
start "$sim"
caption=$(caption_of "$pid" "Tq31App")
[ "$caption" = "Tq31App  Ver 1.00    SIMULATION" ] || fail "simulation caption: \"$caption\""
caption_of "$pid" "TQ31 Card 1" | grep -qx "TQ31 Card 1 SIMULATED" || fail "card window 1 in simulation"
caption_of "$pid" "TQ31 Card 2" | grep -qx "TQ31 Card 2 SIMULATED" || fail "card window 2 in simulation"
sleep 3  # some thirty poll steps
probe close "$pid" | grep -q "exit=" || fail "close in simulation"
expect_in "$sim/SYSTEM/ERLOGS/Tq31App.Log" "No cards found.  Setting to SIMULATE mode with Bitsyncs"
if grep -q "Not enough cards for this call" "$sim/SYSTEM/ERLOGS/TQ31DLL.Log"; then
  fail "simulation called the library's bit synchronizer exports"
fi
expect_in "$sim/TQ31CFG.CFG" "[BITSYNC_1_1]"
echo "2. simulation: two cards, windows open, no bit synchronizer call reached the library"

# 3. Two simulated TQ31 cards.
cards=$work/cards
lay_out "$cards" yes
# The two TQ31 cards of the default bus, each with a journal of the frames
# its daughter card receives.
journal=$(winpath "$cards")
printf '[SimulatedBus]\r\nDevices=2\r\n[Device1]\r\nKind=TQ31\r\nBridge=9080\r\nBus=2\r\nSlot=4\r\nFrameJournal=%s\\frames-1.txt\r\n[Device2]\r\nKind=TQ31\r\nBridge=9056\r\nBus=2\r\nSlot=5\r\nFrameJournal=%s\\frames-2.txt\r\n' \
  "$journal" "$journal" >"$cards/bus.ini"
export TQ_SIMULATED_BUS
TQ_SIMULATED_BUS=$(winpath "$cards/bus.ini")
printf '[BITSYNC_1_1]\r\nBitrate=3000000\r\n[BITSYNC_3_1]\r\nBitrate=4444\r\n' >"$cards/TQ31CFG.CFG"
printf '[Position Area Main]\r\nLeft=10\r\nTop=10\r\n[Card Position Area CardNum_0]\r\nCard 1_left=10\r\nCard 1_top=90\r\nCard 1_WasVisible=YES\r\n[Card Position Area CardNum_1]\r\nCard 2_left=460\r\nCard 2_top=90\r\nCard 2_WasVisible=YES\r\n' \
  >"${cards}Tq31Last.pos"
start "$cards"
first=$pid
caption=$(caption_of "$first" "Tq31App")
[ "$caption" = "Tq31App  Ver 1.00  " ] || fail "caption with two cards: \"$caption\""
caption_of "$first" "TQ31 Card 1" | grep -qx "TQ31 Card 1" || fail "card window 1"
caption_of "$first" "TQ31 Card 2" | grep -qx "TQ31 Card 2" || fail "card window 2"
# Card 2, channel 2 got its recalled rate at start-up: set-up frame 1000,
# channel 1 in byte 0, 3 000 000 = 00 2D C6 C0.
grep -Eq "^1000 [0-9A-F][159D] 00 2D C6 C0" "$cards/frames-2.txt" || fail "card 2 channel 2 set-up not sent"
grep -Eq "^1000 [0-9A-F][048C] 00 0F 42 40" "$cards/frames-1.txt" || fail "card 1 channel 1 default set-up not sent"
sleep 2
grep -q "^2001" "$cards/frames-1.txt" || fail "no voltage poll of card 1"
grep -q "^2005" "$cards/frames-2.txt" || fail "no extended status poll of card 2"
import -window root "$shots/tq31p-blackbox-cards.png" 2>/dev/null || true

# A second copy is refused and ends; the first runs on.
start "$cards"
second=$pid
box=$(probe box "$second" "RUN FAIL") || fail "no RUN FAIL box: $box"
[ "$box" = "text=ALREADY HAVE THE PROGRAM RUNNING.  KILL IT FIRST!" ] || fail "RUN FAIL text: $box"
probe wait "$second" | grep -q "exit=" || fail "the second copy did not end"
caption_of "$first" "Tq31App" >/dev/null || fail "the first copy is gone"
[ "$(grep -c "PROGRAM START" "$cards/SYSTEM/ERLOGS/Tq31App.Log")" = 1 ] || fail "the second copy started a log"
echo "3a. a second copy: RUN FAIL, ended, no second log"

probe close "$first" | grep -q "exit=" || fail "close with two cards"
log=$cards/SYSTEM/ERLOGS/Tq31App.Log
expect_in "$log" "Found 2 in the machine."
expect_in "$log" "PROGRAM END"
for section in BITSYNC_0_0 BITSYNC_0_1 BITSYNC_1_0 BITSYNC_1_1 IRIG_0 IRIG_1 BITSYNC_3_1; do
  expect_in "$cards/TQ31CFG.CFG" "[$section]"
done
expect_in "$cards/TQ31CFG.CFG" "Bitrate=3000000"
expect_in "$cards/TQ31CFG.CFG" "Bitrate=4444"
[ -f "$cards/TQ31CFG.CFG.BAK" ] || fail "no backup of the configuration"
pos=${cards}Tq31Last.pos
expect_in "$pos" "Card 1_WasVisible=YES"
expect_in "$pos" "Card 2_WasVisible=YES"
expect_in "$pos" "Card 3_WasVisible=NO"
expect_in "$pos" "Card 2_left=460"
echo "3b. two cards: windows reopened and sent their set-ups, clean close wrote both files and ended the log"
echo "blackbox run passed"
