# Sourced, not run: prepares a Wine prefix of the build's own, a display and a
# warm persistent Wine server. Wine's background services, and the desktop
# process that the first window starts, inherit the standard output of the
# process that started them, so they are started here, before any test runner
# owns a pipe, or the runner waits forever.
# Call tq_wine_stop when done. 64-bit programs run with "$TQ_WINE program.exe",
# 32-bit ones with "$TQ_WINE32 program.exe": one 64-bit prefix serves both, a
# 32-bit program being a WOW64 process in it as on 64-bit Windows.
top=${top:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
build=${TQ_BUILD_DIR:-$top/build}
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
export TQ_WINE=/usr/lib/wine/wine64
export TQ_WINE32=/usr/lib/wine/wine
tq_started_xvfb=""
tq_no_32bit=""

# Whether this machine runs 32-bit code, found out by running a small 32-bit
# program (Wine's 32-bit loader asked for its version): a kernel without
# 32-bit support refuses it. When it does not, tq_no_32bit says why.
tq_runs_32bit() {
  local out
  if [ ! -e "$TQ_WINE32" ]; then
    tq_no_32bit="Wine's 32-bit loader $TQ_WINE32 is not installed"
    return 1
  fi
  if out=$("$TQ_WINE32" --version 2>&1 </dev/null); then
    tq_no_32bit=""
    return 0
  fi
  out=$(tail -n 1 <<<"${out:-no output}")
  # The shell's own message names this script's line first.
  tq_no_32bit="$TQ_WINE32: ${out#*"$TQ_WINE32": }"
  return 1
}

tq_wine_start() {
  if [ -z "${DISPLAY:-}" ]; then
    local d=${TQ_DISPLAY:-:99}
    if ! tq_display_alive "${d#:}"; then
      # A server that died (or a run that was ended) leaves its socket and
      # lock behind, and a new server refuses to start over them.
      rm -f "/tmp/.X11-unix/X${d#:}" "/tmp/.X${d#:}-lock"
      Xvfb "$d" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      tq_started_xvfb=$!
      for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${d#:}" ] && break; sleep 0.1; done
    fi
    export DISPLAY=$d
  fi
  mkdir -p "$WINEPREFIX"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$TQ_WINE" wineboot -i >/dev/null 2>&1 </dev/null || true
    # Let the first boot's system processes end: a server made persistent
    # now would keep two service managers, each with its own service list.
    timeout 60 wineserver -w >/dev/null 2>&1 || true
    # Unmanaged windows: without a window manager, hiding a managed window
    # waits about two seconds for an answer that never comes.
    "$TQ_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
      >/dev/null 2>&1 </dev/null || true
    timeout 60 wineserver -w >/dev/null 2>&1 || true
  fi
  wineserver -p >/dev/null 2>&1 </dev/null || true
  "$TQ_WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true
  # The first 32-bit program of a prefix starts Wine's 32-bit side: that too
  # happens here, not under a test runner.
  if tq_runs_32bit; then
    "$TQ_WINE32" cmd /c exit >/dev/null 2>&1 </dev/null || true
  fi
  if ! tq_desktop_running; then
    ("$TQ_WINE" explorer.exe /desktop >/dev/null 2>&1 </dev/null &)
    for _ in $(seq 50); do tq_desktop_running && break; sleep 0.1; done
  fi
}

# Whether an X server runs on display number $1: its lock file names a live process.
tq_display_alive() {
  local pid
  [ -e "/tmp/.X11-unix/X$1" ] || return 1
  pid=$(tr -d ' ' < "/tmp/.X$1-lock" 2>/dev/null) || return 1
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null
}

# Whether this prefix's desktop process runs (other prefixes may have theirs).
tq_desktop_running() {
  local p
  for p in $(pgrep -f "explorer.exe /desktop"); do
    tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}

tq_wine_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$tq_started_xvfb" ]; then kill "$tq_started_xvfb" 2>/dev/null || true; fi
}
