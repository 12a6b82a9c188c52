# Sourced by the Tq26P black-box scripts with the bin folder and the run
# folder's name as its arguments: makes the run folder $work beside the
# programs with the program, its card library and the simulated bus and goes
# there ($program and $folder are their Windows paths); gives probe, fail and
# a clean-up that closes the program ($pid) when the script ends while it
# still runs.
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../support/blackbox-common.sh"
bin=$(cd "$1" && pwd)
wine=${TQ_WINE:-/usr/lib/wine/wine64}
work=$bin/$2
rm -rf "$work" "${work}Tq27Last.pos"
mkdir -p "$work"
cp "$bin/Tq26P.exe" "$bin/TQ27DLL.dll" "$bin/TqSimBus.dll" "$work/"
cd "$work"
program=$(winpath "$work/Tq26P.exe")
folder=$(winpath "$work")

probe() { run_probe "$bin/Tq26PProbe.exe" "$@"; }
fail() { echo "FAIL: $*"; exit 1; }
pid=""
cleanup() { [ -z "$pid" ] || probe close "$pid" 20000 >/dev/null 2>&1 || true; }
trap cleanup EXIT

# Writes the run folder's bus.ini, one TQ27 card (PCI 9080, bus 2 slot 6)
# with the card keys given (KEY=VALUE each), and points the card library at
# it. A first argument --journal has every register access journalled in
# journal.txt.
use_one_card_bus() {
  printf '[SimulatedBus]\r\nDevices=1\r\n' >bus.ini
  if [ "${1:-}" = --journal ]; then
    printf 'Journal=journal.txt\r\n' >>bus.ini
    shift
  fi
  printf '\r\n[Device1]\r\nKind=TQ27\r\nBridge=9080\r\nBus=2\r\nSlot=6\r\n' >>bus.ini
  local key
  for key in "$@"; do printf '%s\r\n' "$key" >>bus.ini; done
  export TQ_SIMULATED_BUS
  TQ_SIMULATED_BUS=$(winpath "$work/bus.ini")
}

# The last exit left card 1's window open, at 460, 40, away from the main
# window.
card1_open_at_last_exit() {
  printf '[Card Position Area CardNum_0]\r\nCard 1_left=460\r\nCard 1_top=40\r\nCard 1_WasVisible=YES\r\n' \
    >"${work}Tq27Last.pos"
}
