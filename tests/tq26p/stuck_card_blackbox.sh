#!/usr/bin/env bash
# Black-box run of the real Tq26P.exe under Wine against a simulated TQ27
# card whose bit synchronizer stays busy, with its card window open at the
# last exit: within 35 s of the start the main window shows and a box names
# the card that does not answer; the card library waited out the busy card
# once, not once per resend; the program stays usable (a closed card window
# comes back through the Setup menu and tells again) and closes cleanly.
# Arguments: bin folder, screenshot file.
set -euo pipefail
shot=$2
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/run-folder.sh" "$1" tq26p-stuck-card
log=$work/Tq26PApp.Log
dll_log=$work/TQ27DLL.Log
told="No communication with the bitsync of TQ27 Card 1.  Its setup is NOT loaded.  Check the card, then restart the program."

use_one_card_bus StuckBusy=1
card1_open_at_last_exit

# 1. Start: the main window and the box, both within 35 s of the start.
probe startwithin "$program" "$folder" 35000 "Tq26P  Ver 4.11" "BITSYNC FAIL" >start.txt || {
  pid=$(sed -n 's/^pid=//p' start.txt)
  fail "$(grep -v '^pid=' start.txt | tr '\n' ' ')"
}
pid=$(sed -n 's/^pid=//p' start.txt)
times=($(sed -n 's/^after=//p' start.txt))
echo "main window after ${times[0]} ms, box after ${times[1]} ms (limit 35000 ms)"
probe wait "$pid" "TQ26P Card 1" 1000 >/dev/null || fail "no card window behind the box"
import -window root "$shot" && echo "screenshot: $shot"

# 2. The box names the card; the log says it once; the library waited out
# the busy card once and gave its bit synchronizer up.
probe answer "$pid" "BITSYNC FAIL" >box.txt || fail "box not answered"
grep -qxF "$told" box.txt || fail "box text: $(tr '\n' '|' <box.txt)"
[ "$(grep -cF "$told" "$log")" = 1 ] || fail "log line not written once"
[ "$(grep -c "StrobeBitsyncCommand Failed" "$dll_log")" = 1 ] || fail "more than one busy wait"
grep -q "No communication with the bitsync, setting the bitsync invalid" "$dll_log" || fail "bitsync not given up"
echo "box names card 1; one busy wait in the card library"

# 3. Still usable: the card window closed and opened again from the Setup
# menu comes back at once and tells again.
probe closewindow "$pid" "TQ26P Card 1" >/dev/null || fail "card window not closed"
for _ in $(seq 1 20); do
  probe wait "$pid" "TQ26P Card 1" 0 >/dev/null || break
  sleep 0.25
done
probe wait "$pid" "TQ26P Card 1" 0 >/dev/null && fail "card window still open"
probe menu "$pid" rde >/dev/null || fail "menu"
probe wait "$pid" "TQ26P Card 1" 10000 >/dev/null || fail "Setup > Card 1 did not open the card window"
probe answer "$pid" "BITSYNC FAIL" >box.txt || fail "no box after the window opened again"
grep -qxF "$told" box.txt || fail "second box text: $(tr '\n' '|' <box.txt)"
echo "Setup > Card 1 opens the window again and tells again"

# 4. Clean close.
probe close "$pid" 10000 || fail "close"
pid=""
grep -q -- "------------------PROGRAM END--------------------" "$log" || fail "no end banner"
grep -q "Card 1_WasVisible=YES" "${work}Tq27Last.pos" || fail "window place not kept"
echo "stuck card blackbox run passed"
