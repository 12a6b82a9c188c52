#!/usr/bin/env bash
# Black-box run of the real Tq31P.exe under Wine against the simulated bus:
# with the window of card 1 open, the operator enters a new bit rate for
# channel 2 ("Enter the Bit Rate"), sees "Not Loaded" and "*" before the
# window's caption, changes and reloads the IRIG code on the Irig page (the
# "*" stays: channel 2's set-up has not reached the card), presses the
# channel's Re Load, and the simulated card must receive the set-up frame
# with that rate for channel 2, the "*" gone. Screenshots of the card window
# on each of its pages.
# Arguments: bin folder, folder for the screenshots.
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../support/blackbox-common.sh"
bin=$(cd "$1" && pwd)
mkdir -p "$2"
shots=$(cd "$2" && pwd)
wine=${TQ_WINE:-/usr/lib/wine/wine64}
work=$bin/tq31p-bitrate
run=$work/run
rm -rf "$work"
mkdir -p "$run/SYSTEM/ERLOGS" "$shots"
cp "$bin/Tq31P.exe" "$bin/TQ31DLL.dll" "$bin/TqSimBus.dll" "$run/"
cd "$run"

cat >bus.ini <<'BUS'
[SimulatedBus]
Devices=2
[Device1]
Kind=TQ31
Bridge=9080
Bus=2
Slot=4
FrameJournal=frames1.txt
[Device2]
Kind=TQ31
Bridge=9056
Bus=2
Slot=5
SingleChannel=1
FrameJournal=frames2.txt
BUS
# The windows of card 1 and of card 2 (a single-channel card) were open at
# the last exit, so they open at start-up.
# The position file lies beside the start folder: its text + "Tq31Last.pos".
cat >"${run}Tq31Last.pos" <<'POS'
[Position Area Main]
Left=20
Top=20
[Card Position Area CardNum_0]
Card 1_left=40
Card 1_top=120
Card 1_WasVisible=YES
[Card Position Area CardNum_1]
Card 2_left=480
Card 2_top=120
Card 2_WasVisible=YES
POS

probe() { run_probe "$bin/Tq31PanelProbe.exe" "$@"; }
window_probe() { run_probe "$bin/Tq31Probe.exe" "$@"; }
card1_caption() { window_probe captions "$program" | grep -x '\*\?TQ31 Card 1' || true; }
program=""
fail() {
  echo "FAILED: $*"
  [ -z "$program" ] || probe texts "$program" "TQ31 Card 1" || true
  exit 1
}
close_program() {
  local id=$program
  program=""
  [ -z "$id" ] || probe close "$id" "Tq31App"
}
trap 'close_program || true' EXIT

probe start "$(winpath "$run/Tq31P.exe")" "$(winpath "$run")" "$(winpath "$run/bus.ini")"
program=$(sed -n 's/^pid=//p' "$work/probe.out")
probe wait "$program" "TQ31 Card 1"
probe wait "$program" "TQ31 Card 2"

# Set-up frames (opcode 1000) of card 1; the first two are the start-up
# sends of channels 1 and 2.
setup_frames() { grep -c '^1000 ' frames1.txt 2>/dev/null || true; }
for _ in $(seq 100); do [ "$(setup_frames)" -ge 2 ] && break; sleep 0.2; done
[ "$(setup_frames)" -ge 2 ] || fail "no start-up set-up frames"
before=$(setup_frames)

probe click "$program" "TQ31 Card 1" "Bitsync Channel 2" "2.0000 MBps"
probe prompt "$program" 5000000
shown=hidden
for _ in $(seq 50); do
  shown=$(probe visible "$program" "TQ31 Card 1" "Bitsync Channel 2" "5.0000 MBps" || true)
  [ "$shown" = visible ] && break
  sleep 0.2
done
[ "$shown" = visible ] || fail "channel 2 does not show 5.0000 MBps"
[ "$(probe visible "$program" "TQ31 Card 1" "Bitsync Channel 2" "Not Loaded")" = visible ] || fail "no Not Loaded"
echo "channel 2 shows 5.0000 MBps, Not Loaded"
[ "$(setup_frames)" = "$before" ] || fail "the edit alone sent a set-up"
[ "$(card1_caption)" = "*TQ31 Card 1" ] || fail "caption after the edit: \"$(card1_caption)\""

# The Irig page: another code, its Re Load; channel 2 is still "Not Loaded".
window_probe page "$program" "$(card1_caption)" 3 >/dev/null
probe click "$program" "TQ31 Card 1" "IRIG" "IRIG B"
[ "$(probe visible "$program" "TQ31 Card 1" "IRIG" "IRIG A")" = visible ] || fail "the IRIG code did not step"
probe click "$program" "TQ31 Card 1" "IRIG" "Re Load"
for _ in $(seq 50); do
  [ "$(probe visible "$program" "TQ31 Card 1" "IRIG" "Not Loaded")" = hidden ] && break
  sleep 0.2
done
[ "$(probe visible "$program" "TQ31 Card 1" "IRIG" "Not Loaded")" = hidden ] || fail "IRIG still Not Loaded after its Re Load"
sleep 0.5
import -window root "$shots/tq31p-edited-irig-reloaded.png"
[ "$(card1_caption)" = "*TQ31 Card 1" ] ||
  fail "the IRIG Re Load cleared \"*\" while channel 2 is Not Loaded: \"$(card1_caption)\""
echo "the IRIG Re Load keeps \"*\" while channel 2 is Not Loaded"
window_probe page "$program" "$(card1_caption)" 0 >/dev/null

probe click "$program" "TQ31 Card 1" "Bitsync Channel 2" "Re Load"
for _ in $(seq 100); do [ "$(setup_frames)" -gt "$before" ] && break; sleep 0.2; done
frame=$(grep '^1000 ' frames1.txt | tail -n 1)
echo "card received: $frame"
# Byte 0 carries the channel in its low two bits; bytes 1..4 the rate,
# most significant first (5000000 = 0x004C4B40).
read -r opcode b0 b1 b2 b3 b4 _ <<<"$frame"
[ "$opcode" = 1000 ] && [ $((0x$b0 & 3)) = 1 ] || fail "not a set-up of channel 2"
[ "$b1$b2$b3$b4" = "004C4B40" ] || fail "rate not 5000000"
for _ in $(seq 50); do
  [ "$(probe visible "$program" "TQ31 Card 1" "Bitsync Channel 2" "Not Loaded")" = hidden ] && break
  sleep 0.2
done
[ "$(probe visible "$program" "TQ31 Card 1" "Bitsync Channel 2" "Not Loaded")" = hidden ] || fail "Not Loaded after Re Load"
[ "$(card1_caption)" = "TQ31 Card 1" ] || fail "caption after the last Re Load: \"$(card1_caption)\""
echo "Not Loaded and \"*\" cleared after Re Load"
if [ -s frames2.txt ] && grep -q '00 4C 4B 40' frames2.txt; then fail "card 2 received card 1's rate"; fi

# The card windows on each of their pages (card 2 has no "Link Analysis 2").
sleep 1
import -window root "$shots/tq31p-card-setup.png"
for page in analysis1 analysis2 irig; do
  probe page "$program" "TQ31 Card 1" 1
  sleep 1
  if [ $page = analysis1 ]; then
    # The BERT rows show once the test is switched on (and "Not Loaded").
    probe click "$program" "TQ31 Card 1" "Bert Mode" "Disabled"
    sleep 1
  fi
  import -window root "$shots/tq31p-card-$page.png"
done
echo "screenshots in $shots"

close_program
grep -q "Bitrate=5000000" TQ31CFG.CFG || fail "the exit did not keep the new rate"
echo "bit rate blackbox run passed"
