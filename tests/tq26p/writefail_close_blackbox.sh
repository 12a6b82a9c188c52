#!/usr/bin/env bash
# Black-box run of the real Tq26P.exe under Wine (card library, no cards)
# with a configuration file it cannot write (a read-only TQ26PCFG.CFG): the
# close shows the "WRITE FAIL" box, owned by the main window; a second close
# of the main window while the box is up does not end the program (2 s
# later the box is still there, unanswered); once the box is answered the
# program ends cleanly and the log has the line and its end.
# Arguments: bin folder, screenshot file. Ends with 77 (skipped) where no
# file can be made read-only for this user.
set -euo pipefail
shot=$2
# A file left immutable by an earlier run would stop the run folder's removal.
chattr -R -i "$1/tq26p-writefail-close" 2>/dev/null || true
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/run-folder.sh" "$1" tq26p-writefail-close
log=$work/Tq26PApp.Log
trap 'cleanup; writable_again "$work"' EXIT
unset TQ_SIMULATED_BUS

config=$work/TQ26PCFG.CFG
printf '[BITSYNC_0]\r\nBitRate=2500000\r\n' >"$config"
make_read_only "$config" || { echo "SKIPPED: no file can be made read-only for $(id -un) here"; exit 77; }
before=$(md5sum <"$config")

probe start "$program" "$folder" >/dev/null
pid=$(sed -n 's/^pid=//p' "$work/probe.out" | tr -d '\r')
probe wait "$pid" "Tq26P  Ver 4.11" 60000 >/dev/null || fail "no main window"

# 1. The close: the box shows and the main window stays behind it.
probe closewindow "$pid" "Tq26P  Ver" >/dev/null || fail "first close"
probe wait "$pid" "WRITE FAIL" 30000 >/dev/null || fail "no WRITE FAIL box at the close"

# 2. A second close while the box is up: nothing ends.
probe closewindow "$pid" "Tq26P  Ver" >/dev/null || fail "no main window for the second close"
sleep 2
if ! probe wait "$pid" "WRITE FAIL" 0 >/dev/null; then
  ended=$(probe ends "$pid" 0 || true)
  fail "2 s after the second close the box is gone unanswered ($ended)"
fi
probe wait "$pid" "Tq26P  Ver" 0 >/dev/null || fail "the main window went while the box is up"
import -window root "$shot" 2>/dev/null && echo "screenshot: $shot"
probe owner "$pid" "WRITE FAIL" >owner.txt || fail "owner"
grep -q "^owner=Tq26P  Ver 4.11" owner.txt || fail "the box is not owned by the main window: $(tr '\n' ' ' <owner.txt)"
grep -qx "owner_enabled=0" owner.txt || fail "the main window takes input behind the box"
echo "second close: the program runs on, the box owned by the disabled main window"

# 3. The answer: the program ends cleanly.
probe answer "$pid" "WRITE FAIL" >box.txt || fail "box not answered"
told="Cannot write $(winpath "$config"): "
grep -qF "$told" box.txt || fail "box text: $(tr '\n' '|' <box.txt)"
grep -qF "  The changes of this session are not saved in it." box.txt || fail "box text: $(tr '\n' '|' <box.txt)"
probe ends "$pid" 20000 >ends.txt || fail "the program did not end after the answer"
pid=""
grep -qx "exit=0" ends.txt || fail "ended with $(tr '\n' ' ' <ends.txt)"
grep -qF "$told" "$log" || fail "the failure is not logged"
grep -q -- "------------------PROGRAM END--------------------" "$log" || fail "no end banner"
[ "$(md5sum <"$config")" = "$before" ] || fail "the read-only file changed"
echo "answered: the program ended with code 0, the failure logged, the log ended"
echo "writefail close blackbox run passed"
