# Sourced by the black-box scripts. winpath needs $wine (Wine's loader),
# run_probe also $work (the run's folder).

# The Windows path of a file of this machine.
winpath() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }

# Runs a probe program with the given arguments and prints its output
# without carriage returns. The output goes to a file, never a pipe: a
# program the probe starts inherits it, and a pipe would then never see its
# end.
run_probe() {
  local exe=$1 status=0
  shift
  "$wine" "$exe" "$@" >"$work/probe.out" 2>&1 </dev/null || status=$?
  tr -d '\r' <"$work/probe.out"
  return $status
}

# Makes $work a fresh run folder $bin/<name> holding copies of the given
# files of $bin, drops the window-position file beside it (the start
# folder's text + "Tq..Last.pos"), and moves the shell into it.
fresh_work_folder() {  # name file...
  work=$bin/$1
  shift
  rm -rf "$work" "$work"*Last.pos
  mkdir -p "$work"
  local file
  for file in "$@"; do cp "$bin/$file" "$work/"; done
  cd "$work"
}

# Writes a bus description with one simulated TQ27 card (PCI 9080 bridge,
# bus 2, slot 6, lock bits 3) and, when given, the journal of its register
# writes.
one_tq27_bus() {  # file [journal]
  {
    printf '[SimulatedBus]\r\nDevices=1\r\n'
    [ -z "${2:-}" ] || printf 'Journal=%s\r\n' "$2"
    printf '[Device1]\r\nKind=TQ27\r\nBridge=9080\r\nBus=2\r\nSlot=6\r\nLockBits=3\r\n'
  } >"$1"
}

# The two arguments of a run with pictures: bin (the bin folder, made
# absolute) and shots (the folder for the pictures, made); wine as the
# tests run it.
blackbox_arguments() {  # bin-folder shots-folder
  bin=$(cd "$1" && pwd)
  shots=$2
  wine=${TQ_WINE:-/usr/lib/wine/wine64}
  mkdir -p "$shots"
}

# Makes a file read-only for the programs of this run: without the write
# permission, or, for the administrator (who writes such files all the
# same), immutable. Fails when neither can be done here.
make_read_only() {
  chmod a-w "$1"
  [ ! -w "$1" ] || chattr +i "$1" 2>/dev/null
}

# Makes a folder's files writable again (those of an earlier run included),
# so that it can be removed.
writable_again() { [ ! -e "$1" ] || chattr -R -i "$1" 2>/dev/null || true; }
