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
