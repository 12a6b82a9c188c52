# Sourced by the Tq26P black-box scripts after blackbox-common.sh, with $bin
# (the bin folder, absolute) and $wine set and the run folder's name as its
# argument: makes the run folder $work with the program, its card library
# and the simulated bus and goes there ($program and $folder are their
# Windows paths); gives probe, fail and a clean-up that closes the program
# ($pid) when the script ends while it still runs.
work=$bin/$1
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

# The card library reads the run folder's bus.ini (written first).
use_run_bus() {
  export TQ_SIMULATED_BUS
  TQ_SIMULATED_BUS=$(winpath "$work/bus.ini")
}

# The last exit left card 1's window open, at 460, 40, away from the main
# window.
card1_open_at_last_exit() {
  printf '[Card Position Area CardNum_0]\r\nCard 1_left=460\r\nCard 1_top=40\r\nCard 1_WasVisible=YES\r\n' \
    >"${work}Tq27Last.pos"
}
