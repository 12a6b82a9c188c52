#!/usr/bin/env bash
# Black-box run of the real Tq26P.exe under Wine against one simulated TQ27
# card: a second copy is refused, the card window that was open at the last
# exit opens again and sends the stored set-up (checked in the bus journal),
# the lock status shows, Ctrl+Z switches to simulated data and back, the
# program closes cleanly; then a close while a worker waits on a card mutex
# that another process holds. Arguments: bin folder, screenshot file.
set -euo pipefail
shot=$2
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/run-folder.sh" "$1" tq26p-blackbox
log=$work/Tq26PApp.Log

use_one_card_bus --journal LockBits=3

# The last exit left card 1's window open and a set-up of 2.5 Mbps with the
# 0.05 loop bandwidth in the configuration file.
card1_open_at_last_exit
printf '[BITSYNC_0]\r\nModel=TQ26_20\r\nInputCode=NRZL\r\nLoopBandwidth=0.05\r\nBitRate=2500000\r\n' >TQ26PCFG.CFG

start() {
  probe start "$program" "$folder" >/dev/null
  tr -d '\r' <"$work/probe.out" | sed -n 's/^pid=//p' 
}

# 1. Start: main window and the card window of the last exit.
pid=$(start)
probe wait "$pid" "Tq26P  Ver 4.11" 60000 || fail "no main window"
probe wait "$pid" "TQ26P Card 1" 30000 || fail "no card window"

# 2. A second copy shows its box and ends; the first runs on.
second=$(start)
probe answer "$second" "RUN FAIL" | tee second.txt
grep -q "ALREADY HAVE THE PROGRAM RUNNING.  KILL IT FIRST!" second.txt || fail "no RUN FAIL text"
probe wait "$pid" "Tq26P  Ver 4.11" 1000 >/dev/null || fail "first copy gone"

# 3. The stored set-up reached the card: rate digits then the 0.05 byte.
sleep 2
commands=$(tr -d '\r' <journal.txt | grep '^D1 W S3 000E' | awk '{print $5}' | tr '\n' ' ')
case "$commands" in
  *"90 12 25 30 40 50 60 70 8F"*) echo "set-up 2.5 Mbps / 0.05 sent to the card" ;;
  *) fail "set-up not in the journal: $commands" ;;
esac

# 4. The lock status shows in the card window.
for _ in 1 2 3 4 5 6 7 8 9 10; do
  probe texts "$pid" "TQ26P Card 1" >texts.txt || true
  grep -qx "LOCK" texts.txt && break
  sleep 1
done
grep -qx "LOCK" texts.txt || fail "no LOCK shown: $(tr '\n' '|' <texts.txt)"
echo "lock status shown"
import -window root "$shot" && echo "screenshot: $shot"

# 5. Ctrl+Z to simulated data and back.
probe ctrlz "$pid"
probe wait "$pid" "Tq26P  Ver 4.11    SIMULATION" 5000 || fail "no SIMULATION caption"
probe wait "$pid" "TQ26P Card 1 SIMULATED" 5000 || fail "card window not SIMULATED"
probe ctrlz "$pid"
probe wait "$pid" "TQ26P Card 1" 5000 >/dev/null
caption() { probe wait "$pid" "Tq26P" 1000 | sed -n 's/^caption=//p'; }
for _ in 1 2 3 4 5 6 7 8 9 10; do
  [ "$(caption)" = "Tq26P  Ver 4.11  " ] && break
  sleep 0.5
done
[ "$(caption)" = "Tq26P  Ver 4.11  " ] || fail "still simulating: $(caption)"
grep -q "Changed program to SIMULATE data" "$log" || fail "no SIMULATE log line"
grep -q "Changed program to LIVE data" "$log" || fail "no LIVE log line"

# 6. Clean close: files written, log ended.
probe close "$pid" 10000 || fail "close"
pid=""
grep -q -- "------------------PROGRAM END--------------------" "$log" || fail "no end banner"
grep -q "Card 1_WasVisible=YES" "${work}Tq27Last.pos" || fail "window place not kept"
grep -q "BitRate=2500000" TQ26PCFG.CFG || fail "set-up not saved"
echo "clean close"

# 7. Close while the worker of the Link Analysis page waits on the card's
# mutex, which another process holds: no crash, no hang, the log ends.
pid=$(start | tr -d '\r')
probe wait "$pid" "TQ26P Card 1" 60000 >/dev/null || fail "no card window (second run)"
probe click "$pid" "TQ26P Card 1" SysTabControl32 80 10
sleep 2
"$wine" "$bin/Tq26PProbe.exe" hold TQ27_CARD_0_IO_MUTEX 15 >hold.out 2>&1 </dev/null &
holder=$!
for _ in $(seq 1 50); do grep -q held hold.out 2>/dev/null && break; sleep 0.1; done
grep -q held hold.out || fail "mutex not held"
sleep 3
probe close "$pid" 10000 || fail "close with a held card mutex"
pid=""
wait "$holder" || true
grep -q -- "------------------PROGRAM END--------------------" "$log" || fail "no end banner after held mutex"
echo "blackbox run passed"
