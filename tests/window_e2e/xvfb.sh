# Sourced by the window tests: starts a virtual X server on a display number it picks itself and
# sets DISPLAY and xvfb_pid. The server writes its number once it accepts connections, so two
# tests started at the same moment never share a display and nobody connects too early.
#   start_xvfb <folder for its log>     returns 1 when no server came up within 10 s
start_xvfb() {
  local log=$1/xvfb.log numfile=$1/xvfb.display
  : >"$numfile"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp </dev/null >"$log" 2>&1 3>"$numfile" &
  xvfb_pid=$!
  local n=""
  for _ in $(seq 100); do
    n=$(tr -dc 0-9 <"$numfile")
    [ -n "$n" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  [ -n "$n" ] || return 1
  export DISPLAY=:$n
}
