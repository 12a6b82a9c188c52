#!/usr/bin/env bash
# Black-box install with the real Feldrun.exe under Wine: its InstallFiles
# hold the four built kernel plug-ins, our four plug-in batch files and
# stand-ins for the vendor's driver file and its two batch files. The probe
# ticks the plug-in entries and presses "Run Driver Loads"; afterwards each
# plug-in must run as a kernel service and answer its device link.
# Arguments: bin folder, screenshot file, source folder of the batch files.
# Needs the Wine environment of tools/wine-env.sh (WINEPREFIX, a warm server).
set -uo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../support/blackbox-common.sh"
bin=$1
shot=$2
batches=$3
: "${WINEPREFIX:?source tools/wine-env.sh and run tq_wine_start first}"
wine=${TQ_WINE:-/usr/lib/wine/wine64}
drivers="$WINEPREFIX/drive_c/windows/system32/drivers"
plugins="TQ38V1:14 TQ38V2:9 TQ58V1:12 TQ58V2:8"
work="$bin/feldrun black box"
rm -rf "$work"
mkdir -p "$work/InstallFiles" "$work/System/ErLogs"
cd "$work"
sc() { timeout 60 "$wine" sc "$@" </dev/null 2>&1; }

remove_services() {
  local entry
  for entry in $plugins; do
    sc stop "${entry%%:*}" >/dev/null || true
    sc delete "${entry%%:*}" >/dev/null || true
    rm -f "$drivers/${entry%%:*}.sys"
  done
  rm -f "$drivers/windrvr6.sys"
}

# Wine ends its driver host a few seconds after the last program exits; a
# program that only waits keeps it up for the whole run.
"$wine" "$bin/kplugin_smoke.exe" --hold=900 </dev/null >/dev/null 2>&1 &
holder=$!
installer=""
cleanup() {
  [ -z "$installer" ] || "$wine" "$bin/FeldrunProbe.exe" close "$installer" >/dev/null 2>&1 </dev/null
  remove_services
  kill "$holder" 2>/dev/null
}
trap cleanup EXIT
trap 'exit 1' TERM INT
remove_services

for entry in $plugins; do cp "$bin/${entry%%:*}.sys" InstallFiles/ || exit 1; done
cp "$batches"/*_KpLoad.Bat InstallFiles/ || exit 1
# Stand-ins for the vendor's files, which we do not ship.
printf 'stand-in for the vendor driver file\r\n' > InstallFiles/windrvr6.sys
printf '@echo off\r\necho main driver stand-in ran> ran-main.txt\r\n' > InstallFiles/WinDriverLoad.Bat
printf '@echo off\r\necho card registration stand-in ran> ran-cards.txt\r\n' > InstallFiles/QuorvaneLoadCards.Bat

failed=0
check() { if ! eval "$1"; then echo "FAILED: $2"; failed=1; else echo "ok: $2"; fi; }

status=0
"$wine" "$bin/FeldrunProbe.exe" run "$(winpath "$bin/Feldrun.exe")" "$(winpath "$work")" "$(winpath "$work/labels.txt")" \
  >"$work/probe.out" 2>&1 </dev/null || status=$?
tr -d '\r' <"$work/probe.out"
installer=$(sed -n 's/^pid=//p' "$work/probe.out" | tr -d '\r')
[ $status -eq 0 ] || { echo "FAILED: the probe's run"; exit 1; }
tr -d '\r' <labels.txt
check '! grep -q "=Never$" labels.txt' "every entry shows its last run"
check 'grep -q "^caption=Quorvane 7-64" labels.txt' "a run clears the caption's change mark"
check '[ -f InstallFiles/ran-main.txt ] && [ -f InstallFiles/ran-cards.txt ]' "the stand-in batch files ran in InstallFiles"
for entry in $plugins; do
  name=${entry%%:*}
  check "cmp -s '$bin/$name.sys' '$drivers/$name.sys'" "$name.sys copied into the driver folder"
done
sleep 1
import -window root "$shot" && echo "screenshot: $shot"

for entry in $plugins; do
  name=${entry%%:*}
  check "sc query $name | grep -q RUNNING" "$name runs as a kernel service"
  check "timeout 120 '$wine' '$bin/kplugin_smoke.exe' --device=$name --version=${entry##*:} </dev/null >'$work/smoke-$name.txt' 2>&1" \
    "$name answers its device link"
done

"$wine" "$bin/FeldrunProbe.exe" close "$installer" >/dev/null 2>&1 </dev/null || { echo "FAILED: close"; failed=1; }
installer=""
log="System/ErLogs/FeldrunLog.Log"
check "[ \"\$(grep -o 'Running .*InstallFiles.[A-Za-z0-9_]*\.Bat' '$log' | sed 's/.*\\\\//' | awk '!seen[\$0]++' | tr '\n' ' ')\" = 'WinDriverLoad.Bat QuorvaneLoadCards.Bat Tq38P1_KpLoad.Bat Tq38P2_KpLoad.Bat Tq58P1_KpLoad.Bat Tq58P2_KpLoad.Bat ' ]" \
  "the log shows the six runs in order"
check "grep -q -- '------------------PROGRAM END--------------------' '$log'" "the log ends with its banner"
check "[ \"\$(grep -c '^HasRun=YES' FeldrunConfig.cfg)\" -eq 6 ]" "the settings file keeps every run"
[ $failed -eq 0 ] && echo "blackbox install passed"
exit $failed
