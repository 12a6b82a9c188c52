#!/usr/bin/env bash
# Black-box runs of the real Tq31P.exe under Wine and Xvfb (card library,
# no cards: two simulated cards) with files an operator may meet:
#   1. a position file whose places lie off the desktop (a monitor unplugged
#      since, a hand edit: -32768, 32767): the main window and the card window
#      come up inside the work area, a card window whose title bar can still
#      be reached stays exactly where it was, and the close writes the places
#      the windows have;
#   2. a configuration file that cannot be written at the close (read-only):
#      a "WRITE FAIL" box naming the file and the reason shows before the
#      process ends, and the log has the line;
#   3. a program folder that takes no new file (immutable): the configuration
#      file is still written at a Recall and at the close, its backup cannot
#      be made, and the log says so once;
#   4. File > Save onto a set-up file with the system attribute: the
#      "Read Only" warning, and the file is saved all the same.
# Arguments: bin folder, screenshot folder. Ends with 77 (skipped) where no
# file can be made read-only for this user.
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../support/blackbox-common.sh"
bin=$1
shots=$2
wine=${TQ_WINE:-/usr/lib/wine/wine64}
work=$bin/tq31p-files-blackbox
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/blackbox-tq31p.sh"
writable_again "$work"
rm -rf "$work" "$work"*Tq31Last.pos
mkdir -p "$work" "$shots"
fail() { echo "FAILED: $*"; exit 1; }
trap 'kill_started; writable_again "$work"' EXIT
unset TQ_SIMULATED_BUS

read -r work_left work_top work_right work_bottom < <(probe workarea)
rect_of() { probe rect "$1" "$2" | tail -n 1; }  # "WxH+X+Y"
inside() {  # rectangle, what
  local w h x y
  IFS='x+' read -r w h x y <<<"$1"
  ((x >= work_left && y >= work_top && x + w <= work_right && y + h <= work_bottom)) ||
    fail "$2 at $1 lies outside the work area $work_left,$work_top-$work_right,$work_bottom"
}
key() {  # file, key -> value
  sed -n "s/^$2=//p" "$1" | tr -d '\r'
}

# 1. Places off the desktop.
off=$work/offscreen
lay_out "$off" yes
printf '[Position Area Main]\r\nLeft=-32768\r\nTop=32767\r\n[Card Position Area CardNum_0]\r\nCard 1_left=32767\r\nCard 1_top=-32768\r\nCard 1_WasVisible=YES\r\n[Card Position Area CardNum_1]\r\nCard 2_left=-100\r\nCard 2_top=60\r\nCard 2_WasVisible=YES\r\n' \
  >"${off}Tq31Last.pos"
start "$off"
probe window "$pid" "TQ31 Card 2" >/dev/null || fail "no card window 2"
main_rect=$(rect_of "$pid" "Tq31App")
card1_rect=$(rect_of "$pid" "TQ31 Card 1")
card2_rect=$(rect_of "$pid" "TQ31 Card 2")
inside "$main_rect" "the main window"
inside "$card1_rect" "card window 1"
[[ $card2_rect == *+-100+60 ]] || fail "card window 2, its title bar on screen, moved to $card2_rect"
sleep 1
import -window root "$shots/tq31p-offscreen-places.png" 2>/dev/null || true
probe close "$pid" | grep -q "exit=" || fail "close"
pos=${off}Tq31Last.pos
main_left=$(key "$pos" Left)
main_top=$(key "$pos" Top)
[[ $main_rect == *+$main_left+$main_top ]] || fail "the main window's place written as $main_left,$main_top; it was at $main_rect"
[[ $card1_rect == *+$(key "$pos" "Card 1_left")+$(key "$pos" "Card 1_top") ]] || fail "card window 1's place written: $(cat "$pos")"
[ "$(key "$pos" "Card 2_left"),$(key "$pos" "Card 2_top")" = "-100,60" ] || fail "card window 2's place rewritten"
echo "1. places off the desktop: main window at $main_rect, card window 1 at $card1_rect, card window 2 kept at $card2_rect; the file has them"

# 2. A configuration file that cannot be written at the close.
ro=$work/readonly
lay_out "$ro" yes
config=$ro/TQ31CFG.CFG
printf '[BITSYNC_0_0]\r\nBitrate=123456\r\n' >"$config"
make_read_only "$config" || { echo "SKIPPED: no file can be made read-only for $(id -un) here"; exit 77; }
before=$(md5sum <"$config")
start "$ro"
probe window "$pid" "Tq31App" >/dev/null || fail "no main window"
# The close waits for the process to end; the box is answered meanwhile.
"$wine" "$bin/Tq31Probe.exe" close "$pid" >"$work/close.out" 2>&1 </dev/null &
closing=$!
for _ in $(seq 100); do
  probe captions "$pid" | grep -q "^WRITE FAIL" && break
  sleep 0.2
done
import -window root "$shots/tq31p-readonly-config-box.png" 2>/dev/null || true
box=$(probe box "$pid" "WRITE FAIL") || fail "no WRITE FAIL box at the close: $box"
wait "$closing" || fail "the process did not end after the box: $(tr -d '\r' <"$work/close.out")"
grep -q "exit=" "$work/close.out" || fail "close: $(tr -d '\r' <"$work/close.out")"
told=${box#text=}
case "$told" in
  "Cannot write $(winpath "$config"): "*[Dd]enied*"  The changes of this session are not saved in it.") ;;
  *) fail "box text: \"$told\"" ;;
esac
log=$ro/SYSTEM/ERLOGS/Tq31App.Log
grep -qF "$told" "$log" || fail "not in the log: $told"
grep -q "PROGRAM END" "$log" || fail "the log did not end"
[ "$(md5sum <"$config")" = "$before" ] || fail "the read-only file changed"
echo "2. a read-only configuration file at the close: \"$told\" shown before the end and logged"

# 3. A folder that takes no new file: no backup can be made there.
nobak=$work/nobackup
lay_out "$nobak" yes
config=$nobak/TQ31CFG.CFG
printf '[BITSYNC_0_0]\r\nBitrate=123456\r\n' >"$config"
printf '[BITSYNC_0_0]\r\nBitrate=654321\r\n' >"$nobak/RANGE3.TQ31"
chattr +i "$nobak" 2>/dev/null || { echo "SKIPPED: no folder can be made immutable here"; exit 77; }
start "$nobak"
probe window "$pid" "Tq31App" >/dev/null || fail "no main window"
# Recall writes the configuration once, the close once more.
probe recall "$pid" "$(winpath "$nobak/RANGE3.TQ31")" >/dev/null || fail "recall: $(cat "$work/probe.out")"
probe window "$pid" "Tq31App  Ver 1.00  RANGE3" >/dev/null || fail "the recall did not name RANGE3"
probe close "$pid" | grep -q "exit=" || fail "close with no backup possible"
[ ! -e "$config.BAK" ] || fail "a backup was made in the immutable folder"
grep -q "LastSetupFile=.*RANGE3.TQ31" "$config" || fail "the configuration was not written: $(tr -d '\r' <"$config")"
log=$nobak/SYSTEM/ERLOGS/Tq31App.Log
told=$(grep -F "Cannot make the backup $(winpath "$config").BAK: " "$log" || true)
[ "$(grep -c . <<<"$told")" = 1 ] && [ -n "$told" ] || fail "backup failure logged $(grep -c . <<<"$told") times: $told"
grep -qF "$(winpath "$config") is written without it." <<<"$told" || fail "log line: $told"
echo "3. no backup possible: the configuration written, the backup's failure logged once: ${told#*  }"

# 4. A set-up file with the system attribute (writable): warned, and saved.
sysfile=$work/systemfile
lay_out "$sysfile" yes
setup=$sysfile/RANGE4.TQ31
printf '[BITSYNC_0_0]\r\nBitrate=222222\r\n' >"$setup"
printf '[CommonArea]\r\nLastSetupFile=%s\r\n' "$(winpath "$setup")" >"$sysfile/TQ31CFG.CFG"
"$wine" attrib +s "$(winpath "$setup")" >/dev/null 2>&1 </dev/null || true
"$wine" attrib "$(winpath "$setup")" 2>/dev/null | grep -q '^[^Z]*S' ||
  { echo "SKIPPED: no file keeps the system attribute here"; exit 77; }
start "$sysfile"
probe window "$pid" "Tq31App  Ver 1.00  RANGE4" >/dev/null || fail "RANGE4 not the current set-up file"
probe save "$pid" >/dev/null || fail "save: $(cat "$work/probe.out")"
box=$(probe box "$pid" "Tq31 Application") || fail "no Read Only warning: $box"
[ "$box" = "text=The file is set to Read Only.  Fix it before saving the file" ] || fail "warning text: $box"
for _ in $(seq 50); do grep -q "BITSYNC_1_1" "$setup" && break; sleep 0.2; done
grep -q "BITSYNC_1_1" "$setup" || fail "the system file was not saved: $(tr -d '\r' <"$setup")"
grep -q "Bitrate=222222" "$setup.BAK" || fail "no backup of the file as it was"
probe close "$pid" | grep -q "exit=" || fail "close after the save"
echo "4. a set-up file with the system attribute: warned, then saved"
echo "blackbox run passed"
