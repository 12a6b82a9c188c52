#!/usr/bin/env bash
# Loads each plug-in driver in Wine as a kernel service, runs the smoke
# program against its device, then stops and deletes the service.
#   kp_smoke.sh BIN_FOLDER
# Needs the Wine environment of tools/wine-env.sh (WINEPREFIX, a warm server).
# The services go through Wine's 64-bit service control. The client is the
# bin folder's kplugin_smoke.exe, or TQ_KP_SMOKE_CLIENT run with
# TQ_KP_SMOKE_WINE (tools/test.sh gives the 32-bit one, as the programs that
# open the drivers are 32-bit).
set -uo pipefail
bin=${1:?usage: kp_smoke.sh BIN_FOLDER}
: "${WINEPREFIX:?source tools/wine-env.sh and run tq_wine_start first}"
wine=${TQ_WINE:-/usr/lib/wine/wine64}
client=${TQ_KP_SMOKE_CLIENT:-$bin/kplugin_smoke.exe}
client_wine=${TQ_KP_SMOKE_WINE:-$wine}
echo "client: $client_wine $client"
drivers="$WINEPREFIX/drive_c/windows/system32/drivers"
step_timeout=60
failed=0

sc() { timeout "$step_timeout" "$wine" sc "$@" </dev/null 2>&1; }

# Stops and deletes the service, whatever state an earlier run left it in.
remove_service() {
  sc stop "$1" >/dev/null || true
  sc delete "$1" >/dev/null || true
}

# A new Wine prefix keeps settling its service database for some seconds
# after the first start: a service just created may not be visible yet, or
# vanish once, so creating and starting are tried a few times.
install_service() {
  local name=$1 attempt i out
  for attempt in 1 2 3 4 5; do
    sc create "$name" type= kernel start= demand \
      "binPath=" "C:\\windows\\system32\\drivers\\$name.sys" >/dev/null
    for i in $(seq 10); do
      sc query "$name" | grep -q STATE && break
      sleep 1
    done
    out=$(sc start "$name")
    if grep -q RUNNING <<<"$out"; then
      echo "$name running (attempt $attempt)"
      return 0
    fi
    sleep 2
  done
  echo "$name did not start: ${out:-no answer from sc}"
  return 1
}

# Wine ends its system processes, and with them the driver host, a few
# seconds after the last program exits. A program that only waits keeps them
# up for the whole run; started first, it also gives them no pipe of ours to
# hold open.
"$client_wine" "$client" --hold=900 </dev/null >/dev/null 2>&1 &
holder=$!

current=""
trap '[ -n "$current" ] && remove_service "$current"; kill "$holder" 2>/dev/null' EXIT
trap 'exit 1' TERM INT  # so that a killed run still removes its service

for entry in TQ38V1:14 TQ38V2:9 TQ58V1:12 TQ58V2:8; do
  name=${entry%%:*}
  version=${entry##*:}
  echo "== $name"
  if [ ! -f "$bin/$name.sys" ]; then
    echo "missing $bin/$name.sys"; failed=1; continue
  fi
  remove_service "$name"
  current=$name
  cp "$bin/$name.sys" "$drivers/$name.sys" || { failed=1; continue; }
  if ! install_service "$name"; then
    failed=1; remove_service "$name"; current=""; continue
  fi
  if ! timeout 120 "$client_wine" "$client" "--device=$name" "--version=$version" </dev/null; then
    echo "smoke program failed for $name"; failed=1
  fi
  out=$(sc stop "$name")
  grep -q "STOPPED" <<<"$out" || { echo "$out"; echo "sc stop $name did not stop it"; failed=1; }
  sc delete "$name" >/dev/null || { echo "sc delete $name failed"; failed=1; }
  current=""
  rm -f "$drivers/$name.sys"
done
exit $failed
