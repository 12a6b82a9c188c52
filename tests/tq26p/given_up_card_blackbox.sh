#!/usr/bin/env bash
# Black-box run of the real Tq26P.exe under Wine against a simulated TQ27
# card whose bit synchronizer stays busy, so that the card library gives it
# up at the start: the operator is told once; 30 s on the Link Analysis page
# add at most two lines to the card library's log; two returns to the Setup
# page bring no new box; a Re Load still tells. Arguments: bin folder,
# folder for the pictures.
set -euo pipefail
shots=$2
mkdir -p "$shots"
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/run-folder.sh" "$1" tq26p-given-up-card
log=$work/Tq26PApp.Log
dll_log=$work/TQ27DLL.Log
window="TQ26P Card 1"
told="No communication with the bitsync of TQ27 Card 1.  Its setup is NOT loaded.  Check the card, then restart the program."

use_one_card_bus StuckBusy=1
card1_open_at_last_exit

# Every fault is noted and the run goes on, so that one run shows them all.
faults=()
fault() { echo "FAULT: $*"; faults+=("$*"); }
lines() { grep -c '' "$1" || true; }
page() {  # Setup or Link Analysis: clicks its tab and waits until it shows
  local x=20 shows="Loop Width"
  [ "$1" = Setup ] || { x=80; shows="Offset Freq (Hz)"; }
  probe click "$pid" "$window" SysTabControl32 "$x" 10 >/dev/null || fail "no page control"
  for _ in $(seq 1 20); do
    probe shown "$pid" "$window" | grep -qxF "$shows" && return 0
    sleep 0.25
  done
  fail "the $1 page did not show"
}

# 1. Start: the card is given up and the operator told, once.
probe startwithin "$program" "$folder" 60000 "Tq26P  Ver 4.11" "BITSYNC FAIL" >start.txt || {
  pid=$(sed -n 's/^pid=//p' start.txt)
  fail "$(grep -v '^pid=' start.txt | tr '\n' ' ')"
}
pid=$(sed -n 's/^pid=//p' start.txt)
probe answer "$pid" "BITSYNC FAIL" >box.txt || fail "box not answered"
grep -qxF "$told" box.txt || fail "box text: $(tr '\n' '|' <box.txt)"
grep -q "No communication with the bitsync, setting the bitsync invalid" "$dll_log" || fail "bitsync not given up"
probe wait "$pid" "$window" 5000 >/dev/null || fail "no card window"
echo "card 1 given up and told at the start"

# 2. 30 s on the Link Analysis page: the worker asks the given-up card about
# once a second; its log takes the refusals once, not at every call.
page "Link Analysis"
before=$(lines "$dll_log")
sleep 30
after=$(lines "$dll_log")
echo "TQ27DLL.Log: $((after - before)) lines in 30 s on Link Analysis"
tail -n +"$((before + 1))" "$dll_log" | tr -d '\r' | cut -c 1-8,30- | sort | uniq -c | sort -rn | head -5
[ "$((after - before))" -le 2 ] || fault "30 s on Link Analysis added $((after - before)) lines to TQ27DLL.Log"

# 3. Two returns to the Setup page send the set-ups (BERT off) and bring no
# new box.
for round in 1 2; do
  [ "$round" = 1 ] || { page "Link Analysis"; sleep 2; }
  page Setup
  if probe wait "$pid" "BITSYNC FAIL" 3000 >/dev/null; then
    fault "a \"BITSYNC FAIL\" box came again at return $round to the Setup page"
    import -window root "$shots/tq26p-given-up-return-$round.png"
    probe answer "$pid" "BITSYNC FAIL" >/dev/null
  fi
done
import -window root "$shots/tq26p-given-up-setup-again.png"
echo "picture after two returns to Setup: $shots/tq26p-given-up-setup-again.png"

# 4. Re Load, the operator's own set-up action, still tells.
probe clicktext "$pid" "$window" "Re Load" >/dev/null || fail "no Re Load"
probe wait "$pid" "BITSYNC FAIL" 10000 >/dev/null || fail "Re Load did not tell"
import -window root "$shots/tq26p-given-up-reload.png"
probe answer "$pid" "BITSYNC FAIL" >box.txt || fail "Re Load box not answered"
grep -qxF "$told" box.txt || fail "Re Load box text: $(tr '\n' '|' <box.txt)"
echo "Re Load tells again; picture $shots/tq26p-given-up-reload.png"
told_lines=$(grep -cF "$told" "$log" || true)
[ "$told_lines" = 2 ] || fault "Tq26PApp.Log tells $told_lines times, not at the start and the Re Load alone"

# 5. Clean close.
probe close "$pid" 10000 >/dev/null || fail "close"
pid=""
grep -q -- "------------------PROGRAM END--------------------" "$log" || fail "no end banner"

[ "${#faults[@]}" = 0 ] || fail "$(printf '%s; ' "${faults[@]}")"
echo "given-up card blackbox run passed"
