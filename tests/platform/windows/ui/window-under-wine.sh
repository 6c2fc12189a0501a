#!/usr/bin/env bash
# The main window (TMainForm with the scripted web view) in a real Win32 window under
# Wine, driven from outside through the X server: caption in five languages, size and
# centring, the overlay (screenshot), timer ticks, WM_POWERBROADCAST posted by another
# process, the message box closed with Return, minimise to the tray and a double-click
# on the icon (docked in the notification area, or without one in Wine's own tray
# window), and close with status 0. Run through scripts/with-desktop.sh.
#   window-under-wine.sh HOST.exe POST_MESSAGE.exe
# PELLOKIN_SCREENSHOT_OUT=file.png keeps the screenshot of the window.
# Exit status 77 (a skip): Wine docked the icon in the notification area but its icon
# window never received the clicks (see "Wine's docked icon" below).
# PELLOKIN_EVIDENCE_DIR=folder keeps, when the docked icon takes no click, what tells
# why: the screen, the notification area's windows, the pointer, the trace and Wine's
# account of the icon and the X events (WINEDEBUG=+systray,+event).
set -u
host="$1"
post="$2"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../../.." && pwd)"
. "$here/wine-session.sh"
. "$here/window-test-support.sh"

tray=1
[ "${PELLOKIN_NO_TRAY:-0}" = "1" ] && tray=0
# With a notification area, Wine tells what its docked icon receives and passes on.
[ "$tray" = 1 ] && export WINEDEBUG="$WINEDEBUG,+systray,+event"

export LOCPATH="${PELLOKIN_TEST_LOCALES:-$(dirname "$host")/test-locales}"
"$root/scripts/make-test-locales.sh" "$LOCPATH" || exit 2
window_test_start

in_client_list() { xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$1")"; }
map_state() { xwininfo -id "$1" 2>/dev/null | sed -n 's/^ *Map State: //p'; }
viewable() { [ "$(map_state "$1")" = "IsViewable" ]; }
hidden() { [ "$(map_state "$1")" != "IsViewable" ]; }
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# Closes the window as the user does (Alt+F4 through the window manager) and expects
# the program to end with status 0. A key that arrives before the window has the focus
# is lost, so it is sent again.
close_and_expect_zero() {
  local target="$1"
  for _ in $(seq 1 40); do
    xdotool windowactivate --sync "$target" key --clearmodifiers alt+F4 >/dev/null 2>&1
    for _ in $(seq 1 10); do
      kill -0 "$host_pid" 2>/dev/null || break 2
      sleep 0.2
    done
  done
  kill -0 "$host_pid" 2>/dev/null && fail "still running after close"
  wait "$host_pid"
  local status=$?
  host_pid=""
  [ "$status" -eq 0 ] || fail "exit status $status after close"
  has_trace "message loop ended" || fail "the message loop did not end"
}

# ---- English: window, overlay, timer, messages, tray, message box, close.
start_host en_US.UTF-8
window=""
wait_until 120 found_window || fail "no window"
[ "$(window_name "$window")" = "Pellokin Anti-Addiction System" ] || fail "caption '$(window_name "$window")'"
wait_until 60 has_trace "加载遮罩已显示，原因=EnsureWebViewCreated: 初始化 WebView2" || fail "no overlay"
ok "window up with the overlay"

# Minimise through the window manager, as the title bar's button does.
minimise() {
  for _ in $(seq 1 30); do
    xdotool windowminimize "$window" >/dev/null 2>&1
    wait_until 3 "$@" && return 0
  done
  return 1
}
# Where the icon is: a notification area docks Wine's window for it; without one, Wine
# shows its own "Wine System Tray" window with the icon in it, so the icon stays
# reachable and minimising still hides the window.
icon_positions() {
  local t c
  positions=()
  if [ "$tray" = 1 ]; then
    # Icons of the programs that ran before in this desktop may linger: each one that
    # shows is tried.
    for t in $(xdotool search --class trayer 2>/dev/null); do
      for c in $(xwininfo -tree -id "$t" 2>/dev/null |
                 sed -n 's/^ *\(0x[0-9a-f]*\) .*("explorer.exe".*) *\([0-9]*\)x\([0-9]*\)+.*/\1 \2 \3/p' |
                 awk '$2 > 1 && $3 > 1 {print $1}'); do
        viewable "$c" && positions+=("$(icon_centre "$c")")
      done
    done
  else
    c=$(xdotool search --onlyvisible --name '^Wine System Tray$' 2>/dev/null | head -n 1)
    [ -n "$c" ] && positions+=("$(icon_centre "$c")")
  fi
  [ "${#positions[@]}" -gt 0 ]
}
# The first icon sits at the left end of the window, as high as the window (a docked
# icon's window is the icon itself).
icon_centre() {
  local ix iy iw ih
  eval "$(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left X: *\(-*[0-9]*\)/ix=\1/p;
    s/^ *Absolute upper-left Y: *\(-*[0-9]*\)/iy=\1/p; s/^ *Width: *\([0-9]*\)/iw=\1/p; s/^ *Height: *\([0-9]*\)/ih=\1/p')"
  [ "$iw" -gt $((ih * 2)) ] && iw=$ih
  echo "$((ix + iw / 2)) $((iy + ih / 2))"
}

# What the screen and Wine showed when the docked icon took no click.
keep_tray_evidence() {
  local dir="${PELLOKIN_EVIDENCE_DIR:-}" t
  [ -n "$dir" ] || return 0
  rm -rf "$dir" && mkdir -p "$dir" || return 0
  import -window root "$dir/screen.png" 2>/dev/null
  for t in $(xdotool search --class trayer 2>/dev/null); do
    xwininfo -tree -id "$t"
    xwininfo -id "$t"
  done >"$dir/trayer-tree.txt" 2>&1
  xwininfo -root -tree >"$dir/root-tree.txt" 2>&1
  xdotool getmouselocation >"$dir/mouse.txt" 2>&1
  cp "$trace" "$dir/trace.log"
  cp "$work/err" "$dir/wine.log"
  echo "evidence kept in $dir"
}

minimise has_trace "用户点击最小化：主窗口已隐藏（未销毁），可通过托盘恢复。" || fail "minimise did not hide"
wait_until 30 hidden "$window" || fail "the window is still on the screen"
wait_until 30 eval '! in_client_list "$window"' || fail "the window still has a task-bar entry"
ok "minimise hides the window and its task-bar entry"
sleep 2  # Wine settles the focus that the hidden window gave up before it takes clicks

# Wine's docked icon: Wine's own account (its stderr, from the desktop process that the
# host started) of the icon window that it docks into the notification area.
wine_docked() { grep -q 'x11drv_systray_dock' "$work/err" 2>/dev/null; }
# A button message reached the icon window...
wine_pressed() { grep -qE 'tray_icon_wndproc .*msg=0x20[123]$' "$work/err" 2>/dev/null; }
# ...and the double-click went on to the program's window.
wine_relayed() { grep -q 'notify_owner relaying 0x203' "$work/err" 2>/dev/null; }

# Wine takes clicks on the icon only once the pointer's arrival has reached it, so the
# pointer comes from outside each time; a double-click on a window that is back already
# changes nothing, so it may be repeated until a bounded time runs out. Only a real
# click on the icon counts.
# A docked icon takes clicks only where Wine believes it is: Wine places its icon
# window where the notification area's synthetic ConfigureNotify says, which the ICCCM
# gives in root coordinates. In most runs here trayer's said (0,0) and nothing told the
# icon its place in the panel later, so Wine's icon window sat in the screen's corner
# while its X window showed in the panel: the X server delivers the clicks to the
# icon's X window, Wine finds no window of its own at that point, and neither Wine's
# icon nor the program hears of them (in other runs Wine had the right place and the
# click went through). When Wine's icon window gets no button message at all, the case
# is a skip (the same click without a notification area, in Wine's own tray window, is
# the _no_tray case); when Wine passes a double-click on and the window stays hidden,
# it fails.
clickStart=$SECONDS
until has_trace "从托盘恢复：主窗口已显示。"; do
  if [ "$tray" = 1 ] && [ $((SECONDS - clickStart)) -ge 30 ] && wine_docked && ! wine_pressed; then
    keep_tray_evidence
    echo "SKIP: Wine docked the icon, but its icon window received none of the clicks in 30 s"
    exit 77
  fi
  if [ $((SECONDS - clickStart)) -ge 120 ]; then
    [ "$tray" = 1 ] && keep_tray_evidence
    wine_relayed && fail "Wine passed a double-click on the icon to the program, which did not restore the window"
    fail "the tray icon took no double-click in 120 s"
  fi
  positions=()
  wait_until 30 icon_positions || fail "no tray icon on the screen"
  for position in "${positions[@]}"; do
    xdotool mousemove $(xdotool getdisplaygeometry | awk '{print int($1 / 2), int($2 / 2)}')
    sleep 0.3
    xdotool mousemove $position
    sleep 0.5
    xdotool click --repeat 2 --delay 80 1
    wait_until 3 has_trace "从托盘恢复：主窗口已显示。" && break
  done
done
wait_until 30 viewable "$window" || fail "the restored window is not on the screen"
wait_until 30 in_client_list "$window" || fail "the restored window has no task-bar entry"
wait_until 30 active_is "$window" || fail "the restored window is not in front"
ok "a double-click on the tray icon restores the window in front"

# Size and centring. Windows' outer size is the Win32 window rectangle, which the host
# traces; on the X server the window manager draws a frame of its own around the
# client area (thinner than Windows' border and title bar), so the X window must have
# the Win32 client size and the framed window sits in the middle within that difference.
wait_until 30 read_bounds || fail "no window bounds traced"
[ $((br - bl)) -eq 1280 ] && [ $((bb - bt)) -eq 820 ] || fail "outer size $((br - bl))x$((bb - bt)), expected 1280x820"
read_geometry "$window"
[ "$w" -eq "$cw" ] && [ "$h" -eq "$ch" ] || fail "X window ${w}x${h}, Win32 client ${cw}x${ch}"
read_frame "$window"
echo "Win32 bounds $bl,$bt-$br,$bb client ${cw}x${ch}; X client at $x,$y; frame $left,$right,$top,$bottom"
read_screen
read_work_area
within $(((bl + br) / 2)) $((work_x + work_w / 2)) 1 && within $(((bt + bb) / 2)) $((work_y + work_h / 2)) 1 ||
  fail "Win32 window centred at $(((bl + br) / 2)),$(((bt + bb) / 2)); work area centre $((work_x + work_w / 2)),$((work_y + work_h / 2))"
frame_cx=$((x - left + (w + left + right) / 2))
frame_cy=$((y - top + (h + top + bottom) / 2))
within "$frame_cx" $((work_x + work_w / 2)) 10 && within "$frame_cy" $((work_y + work_h / 2)) 10 ||
  fail "framed window centred at $frame_cx,$frame_cy"
ok "1280x820 (Win32), centred on the work area $work_w x $work_h of the screen ${screen_w}x${screen_h}"

# The overlay: white, with the text in its colour (red 55, green 41, blue 31) in the middle.
sleep 1
import -window root "$work/shot.png" || fail "no screenshot"
[ -n "${PELLOKIN_SCREENSHOT_OUT:-}" ] && cp "$work/shot.png" "$PELLOKIN_SCREENSHOT_OUT"
histogram=$(convert "$work/shot.png" -crop "${w}x${h}+${x}+${y}" +repage -format %c histogram:info:-)
white=$(awk '/#FFFFFF/ {sub(":", "", $1); print $1}' <<<"$histogram")
[ "${white:-0}" -gt $((w * h * 9 / 10)) ] || fail "the overlay is not white ($white of $((w * h)) pixels)"
band=$(convert "$work/shot.png" -crop "${w}x120+${x}+$((y + h / 2 - 60))" +repage -format %c histogram:info:-)
grep -q '#37291F' <<<"$band" || fail "no text in the overlay's colour in the middle of the window"
ok "overlay white with its text in the middle"

wait_until 60 has_trace "timer tick 3" || fail "timer ticks did not arrive"
ok "timer ticks arrive"

# WM_POWERBROADCAST from another process, as Windows sends it: a resume is traced and
# noticed a second later; a suspend is answered and changes nothing.
wine_run "$post" 0x218 0x4 >/dev/null 2>&1 </dev/null || fail "could not post PBT_APMSUSPEND"
wine_run "$post" 0x218 0x7 >/dev/null 2>&1 </dev/null || fail "could not post PBT_APMRESUMESUSPEND"
wait_until 60 has_trace "系统恢复：WebView 尚未初始化完成，跳过 handleSystemResume 调用。" || fail "no resume notice"
[ "$(count_trace "检测到系统休眠恢复事件，准备调用前端 handleSystemResume。")" -eq 1 ] || fail "resume traced other than once"
ok "WM_POWERBROADCAST reaches WndProc"


# The message box: centred, dismissed with Return, then the program goes on.
wine_run "$post" $((0x8000 + 0x200)) 0 >/dev/null 2>&1 </dev/null || fail "could not ask for the message box"
box_window() { box=$(xdotool search --onlyvisible --name '^Error$' 2>/dev/null | head -n 1); [ -n "$box" ]; }
box=""
wait_until 60 box_window || fail "no message box"
sleep 0.5
eval "$(xwininfo -id "$box" | sed -n 's/^ *Absolute upper-left X: *\(-*[0-9]*\)/bx=\1/p;
  s/^ *Absolute upper-left Y: *\(-*[0-9]*\)/by=\1/p; s/^ *Width: *\([0-9]*\)/bw=\1/p; s/^ *Height: *\([0-9]*\)/bh=\1/p')"
read -r bl br bt bb < <(xprop -id "$box" _NET_FRAME_EXTENTS | sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\)/\1 \2 \3 \4/p')
box_cx=$((bx - ${bl:-0} + (bw + ${bl:-0} + ${br:-0}) / 2))
box_cy=$((by - ${bt:-0} + (bh + ${bt:-0} + ${bb:-0}) / 2))
echo "message box ${bw}x${bh} at $bx,$by, centre $box_cx,$box_cy"
ddx=$((box_cx - screen_w / 2))
ddy=$((box_cy - screen_h / 2))
[ "${ddx#-}" -le 40 ] && [ "${ddy#-}" -le 40 ] || fail "message box centred at $box_cx,$box_cy"
for _ in $(seq 1 30); do
  xdotool windowactivate --sync "$box" key --clearmodifiers Return >/dev/null 2>&1
  wait_until 2 has_trace "message box closed" && break
done
has_trace "message box closed" || fail "Return did not close the message box"
ok "message box centred, closed with Return"

close_and_expect_zero "$window"
ok "closed with status 0"

# ---- The caption in the interface language (Wine takes it from the locale). After
# the English run: under Wine, a tray icon docked after an earlier program's icon went
# away may not take clicks, and the tray is not needed here.
for case in "de_DE.UTF-8|Pellokin Anti-Sucht-System" "zh_CN.UTF-8|Pellokin防沉迷系统" \
            "ja_JP.UTF-8|Pellokin利用制限システム" "ar_EG.UTF-8|نظام Pellokin لمكافحة الإدمان"; do
  locale="${case%%|*}"
  expected="${case#*|}"
  start_host "$locale"
  window=""
  wait_until 120 found_window || fail "$locale: no window"
  name=$(window_name "$window")
  [ "$name" = "$expected" ] || fail "$locale: caption '$name', expected '$expected'"
  ok "$locale: caption '$name'"
  close_and_expect_zero "$window"
  ok "$locale: closed with status 0"
done
