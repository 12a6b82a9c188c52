#!/usr/bin/env bash
# Black-box run of the real Sondrik.exe under Wine and Xvfb with a log file
# it cannot write (a read-only Sondrik.Log): a "WRITE FAIL" box naming the
# log and the reason comes once, at the start; the sniffer then shows its
# report as ever, no second box follows, and the file stays as it was.
# Argument: bin folder. Ends with 77 (skipped) where no file can be made
# read-only for this user.
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../support/blackbox-common.sh"
bin=$1
wine=${TQ_WINE:-/usr/lib/wine/wine64}
work=$bin/sondrik-unlogged
writable_again "$work"
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAILED: $*"; exit 1; }
program=$(winpath "$bin/Sondrik.exe")
export TQ_SIMULATED_BUS
TQ_SIMULATED_BUS=$(winpath "$bin/default-bus.ini")
log=$work/Sondrik.Log
printf 'an older log\r\n' >"$log"
make_read_only "$log" || { echo "SKIPPED: no file can be made read-only for $(id -un) here"; exit 77; }
probe() { run_probe "$bin/SondrikProbe.exe" "$@"; }
sniffer=""
cleanup() {
  [ -z "$sniffer" ] || "$wine" "$bin/SondrikProbe.exe" close "$sniffer" >/dev/null 2>&1 </dev/null || true
  writable_again "$work"
}
trap cleanup EXIT

status=0
probe unlogged "$program" "$(winpath "$work")" "$(winpath "$work/memo.txt")" || status=$?
sniffer=$(sed -n 's/^pid=//p' "$work/probe.out" | tr -d '\r')
[ $status -eq 0 ] || fail "$(tr -d '\r' <"$work/probe.out")"
told=$(sed -n 's/^box=//p' "$work/probe.out" | tr -d '\r')
case "$told" in
  "Cannot write the log file $(winpath "$log"): "*[Dd]enied*"  Nothing is logged while it cannot be written.") ;;
  *) fail "box text: \"$told\"" ;;
esac
grep -q "End of PCI Sniff Report" "$work/memo.txt" || fail "no report in the window"
probe close "$sniffer" || fail "close"
sniffer=""
[ "$(cat "$log")" = "$(printf 'an older log\r\n')" ] || fail "the read-only log changed"
echo "a read-only log: \"$told\" once at the start; the report shows, no second box"
echo "blackbox run passed"
