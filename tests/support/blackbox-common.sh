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
