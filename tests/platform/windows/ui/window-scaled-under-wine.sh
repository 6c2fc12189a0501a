#!/usr/bin/env bash
# The main window (TMainForm with the scripted web view) under Wine at a scaling other
# than 100 %: the prefix's DPI (HKCU\Control Panel\Desktop, LogPixels) is set in the
# test's own copy of the prefix. Where the scaled window fits the work area it has
# the outer size 1280 x 820 scaled by DPI/96 and stands in the middle of the work area;
# where it does not, its top-left corner is the work area's, so the title bar stays
# reachable. Either way the overlay's text is drawn at 14 pt at that DPI. Run through
# scripts/with-desktop.sh (PELLOKIN_SCREEN picks the screen).
#   window-scaled-under-wine.sh HOST.exe DPI
# PELLOKIN_SCREENSHOT_OUT=file.png keeps the screenshot of the screen.
set -u
host="$1"
dpi="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/wine-session.sh"
. "$here/window-test-support.sh"

window_test_start

wine_session_set_dpi "$dpi" || fail "could not set the prefix's DPI to $dpi"
start_host C.UTF-8
window=""
w=0 h=0 cw=0 ch=0
wait_until 120 found_window || fail "no window"
wait_until 60 has_trace "加载遮罩已显示，原因=EnsureWebViewCreated: 初始化 WebView2" || fail "no overlay"
wait_until 30 read_bounds || fail "no window bounds traced"
# Wine draws in physical pixels at this DPI: once placed, the X window is the Win32
# client area (the last bounds traced).
x_is_client() { read_bounds && read_geometry "$window" && [ "$w" -eq "$cw" ] && [ "$h" -eq "$ch" ]; }
wait_until 30 x_is_client || fail "X window ${w}x${h}, Win32 client ${cw}x${ch}"
read_frame "$window"
read_screen
read_work_area
echo "DPI $dpi: Win32 bounds $bl,$bt-$br,$bb client ${cw}x${ch}; X client ${w}x${h} at $x,$y;" \
  "frame $left,$right,$top,$bottom; screen ${screen_w}x${screen_h}, work area ${work_w}x${work_h} at $work_x,$work_y"

# Windows' MulDiv: rounded to the nearest pixel.
scaled() { echo $((($1 * dpi + 48) / 96)); }
want_w=$(scaled 1280)
want_h=$(scaled 820)
outer_w=$((br - bl))
outer_h=$((bb - bt))
if [ "$want_w" -le "$work_w" ] && [ "$want_h" -le "$work_h" ]; then
  [ "$outer_w" -eq "$want_w" ] && [ "$outer_h" -eq "$want_h" ] ||
    fail "outer size ${outer_w}x${outer_h}, expected ${want_w}x${want_h}"
  within $(((bl + br) / 2)) $((work_x + work_w / 2)) 1 && within $(((bt + bb) / 2)) $((work_y + work_h / 2)) 1 ||
    fail "centred at $(((bl + br) / 2)),$(((bt + bb) / 2)); work area centre $((work_x + work_w / 2)),$((work_y + work_h / 2))"
  ok "${want_w}x${want_h} at $dpi DPI, centred on the work area"
else
  # Larger than the work area: Windows keeps the window within its largest tracking
  # size, and the backend puts its top-left corner on the work area's.
  [ "$outer_w" -le "$want_w" ] && [ "$outer_h" -le "$want_h" ] ||
    fail "outer size ${outer_w}x${outer_h}, larger than ${want_w}x${want_h}"
  [ "$bl" -eq "$work_x" ] && [ "$bt" -eq "$work_y" ] ||
    fail "top-left corner at $bl,$bt; the work area's is $work_x,$work_y"
  # The title bar on the screen: the frame's top edge and the client area's left edge.
  [ $((y - top)) -ge 0 ] && [ "$y" -lt "$screen_h" ] && [ "$x" -ge 0 ] ||
    fail "the title bar is off the screen (client at $x,$y, frame top $top)"
  ok "${want_w}x${want_h} at $dpi DPI is larger than the work area: ${outer_w}x${outer_h} at its top-left corner"
fi

# The overlay's text at 14 pt is as many pixels high as 14 * DPI / 72 (28 at 144 DPI).
# Its first line ("Loading ..." and dots) reaches from the ascenders to the descender
# of the g: close to the font's pixel size in any ordinary face, well apart from
# the size at 96 DPI (19) or at twice the scale.
sleep 1
import -window root "$work/shot.png" || fail "no screenshot"
[ -n "${PELLOKIN_SCREENSHOT_OUT:-}" ] && cp "$work/shot.png" "$PELLOKIN_SCREENSHOT_OUT"
visible_w=$((w < screen_w - x ? w : screen_w - x))
visible_h=$((h < screen_h - y ? h : screen_h - y))
# Rows with a pixel of the text's colour; the first run of them is the first line.
first_line=$(convert "$work/shot.png" -crop "${visible_w}x${visible_h}+${x}+${y}" +repage \
  -fill white +opaque '#37291F' -fill black -opaque '#37291F' -scale '1x!' -depth 8 txt:- |
  sed -n 's/^0,\([0-9]*\): *(\([0-9]*\).*/\1 \2/p' |
  awk '$2 < 255 { if (top < 0) top = $1; else if ($1 != last + 1) exit; last = $1 }
       BEGIN { top = -1 } END { if (top >= 0) print top, last - top + 1 }')
read -r text_top line_height <<<"$first_line"
[ -n "${line_height:-}" ] || fail "no text in the overlay's colour"
em=$(((14 * dpi + 36) / 72))
echo "first line of the overlay's text: $line_height px high at row $text_top; 14 pt at $dpi DPI is $em px"
[ $((line_height * 10)) -ge $((em * 8)) ] && [ $((line_height * 10)) -le $((em * 12)) ] ||
  fail "the overlay's first line is $line_height px high; a $em px font gives $((em * 8 / 10)) to $((em * 12 / 10))"
ok "the overlay's text is drawn at 14 pt at $dpi DPI"
