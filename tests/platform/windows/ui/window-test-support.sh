# Sourced by the scripts that drive the test host's window from outside, after
# wine-session.sh, with $host (the host's executable) set:
#   window_test_start            starts the Wine session and makes the scratch folder $work;
#                                the host, the session and $work go when the script ends
#   fail TEXT / ok TEXT          a verdict line (fail shows the trace and ends the run)
#   wait_until SECONDS CMD...    (tests/support/script-helpers.sh) polls a command
#   start_host LOCALE            starts the host in the locale, its trace in $trace; sets host_pid
#   has_trace / count_trace TEXT the host's trace lines
#   found_window                 sets $window to the X window of the host's form
#   window_name ID               the X window's title
#   read_bounds                  sets bl bt br bb (the Win32 window rectangle, the outer size)
#                                and cw ch (the Win32 client size) from the host's last
#                                "bounds" line; false while there is none
#   read_geometry ID             sets x y w h: where the X window's client area is
#   read_frame ID                sets left right top bottom: the window manager's frame
#   read_screen / read_work_area sets screen_w screen_h / work_x work_y work_w work_h
#   within A B TOLERANCE         |A - B| <= TOLERANCE

. "$(dirname "${BASH_SOURCE[0]}")/../../../support/script-helpers.sh"

trace=""
work=""
host_pid=""

window_test_start() {
  wine_session_start || exit 2
  work=$(mktemp -d)
  trap window_test_stop EXIT
}
window_test_stop() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
  wine_session_stop
  rm -rf "$work"
}

fail() {
  echo "FAIL: $*"
  [ -n "$trace" ] && [ -f "$trace" ] && { echo "--- trace"; cat "$trace"; }
  [ -f "$work/err" ] && { echo "--- stderr"; tail -n 20 "$work/err"; }
  exit 1
}
ok() { echo "ok: $*"; }

has_trace() { grep -qF -- "$1" "$trace" 2>/dev/null; }
count_trace() { grep -cF -- "$1" "$trace" 2>/dev/null || true; }

start_host() {
  local locale="$1"
  trace="$work/trace-$locale.log"
  : >"$trace"
  LC_ALL="$locale" LANG="$locale" PELLOKIN_TRACE_FILE="$(wine_run winepath -w "$trace" 2>/dev/null | tr -d '\r')" \
    wine_run "$host" >"$work/out" 2>"$work/err" </dev/null &
  host_pid=$!
}

# The X window of the host's form: Wine names the class after the executable.
host_window() {
  xdotool search --onlyvisible --classname "$(basename "$host")" 2>/dev/null | while read -r id; do
    [ "$(window_name "$id")" != "" ] && { echo "$id"; break; }
  done
}
window_name() { LC_ALL=C.UTF-8 xprop -id "$1" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'; }
found_window() {
  window=$(host_window)
  [ -n "$window" ]
}

read_bounds() {
  local bounds
  bounds=$(grep -o 'bounds .*' "$trace" | tail -n 1)
  [ -n "$bounds" ] || return 1
  read -r _ bl bt br bb _ cw ch <<<"$bounds"
}
read_geometry() {
  eval "$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left X: *\(-*[0-9]*\)/x=\1/p;
    s/^ *Absolute upper-left Y: *\(-*[0-9]*\)/y=\1/p; s/^ *Width: *\([0-9]*\)/w=\1/p; s/^ *Height: *\([0-9]*\)/h=\1/p')"
}
read_frame() {
  read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS |
    sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\)/\1 \2 \3 \4/p')
  : "${left:=0}" "${right:=0}" "${top:=0}" "${bottom:=0}"  # no frame told: none
}
read_screen() {
  read -r screen_w screen_h < <(xdpyinfo 2>/dev/null | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')
}
read_work_area() {
  read -r work_x work_y work_w work_h < <(xprop -root _NET_WORKAREA |
    sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p')
}
within() { local d=$(($1 - $2)); [ "${d#-}" -le "$3" ]; }
