# Sourced by the Tq31P black-box scripts after blackbox-common.sh, with $bin,
# $wine, $work and fail set: the probe, program folders, starting Tq31P.exe
# and ending what was started.
probe() { run_probe "$bin/Tq31Probe.exe" "$@"; }

running=()
start() {  # folder -> pid in $pid
  probe start "$(winpath "$1/Tq31P.exe")" "$(winpath "$1")" >/dev/null || fail "start in $1: $(cat "$work/probe.out")"
  pid=$(sed -n 's/^pid=//p' "$work/probe.out" | tr -d '\r')
  running+=("$pid")
}
kill_started() {
  for p in "${running[@]}"; do "$wine" "$bin/Tq31Probe.exe" kill "$p" >/dev/null 2>&1 </dev/null || true; done
}

# A program folder: Tq31P.exe, optionally the card library and the bus DLL.
lay_out() {  # folder, with-library
  mkdir -p "$1/SYSTEM/ERLOGS"
  cp "$bin/Tq31P.exe" "$1/"
  if [ "$2" = yes ]; then cp "$bin/TQ31DLL.dll" "$bin/TqSimBus.dll" "$1/"; fi
}
