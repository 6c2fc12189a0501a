#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need.
# Idempotent: packages already present are left alone, and apt-get update runs once,
# only when something is missing. Only the packages named here and what they depend
# on are installed (--no-install-recommends): the recommended packages that the tests
# need are named below, with the reason.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config zip unzip openssl
  # core libraries
  rapidjson-dev zlib1g-dev libssl-dev libglib2.0-dev
  # Linux host
  libgtk-3-dev libwebkit2gtk-4.1-dev
  # the tray icon's menu on panels that show StatusNotifierItems (com.canonical.dbusmenu)
  libdbusmenu-glib-dev
  # WebKit's sandbox for the page's process (the .deb depends on both)
  bubblewrap xdg-dbus-proxy
  # tests, benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # Windows cross build and its tests under Wine
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools libz-mingw-w64-dev wine64
  # recommended by Wine: its own fonts, among them Tahoma, the system's message font,
  # in which the window's overlay text and the message box are drawn and measured
  fonts-wine
  # recommended by WebKitGTK and Weston: Mesa's drivers (software rendering without a GPU)
  libgl1-mesa-dri
  # a real window under Xvfb: window manager, notification area, input, screenshots, D-Bus
  xvfb xauth openbox trayer xdotool imagemagick x11-utils dbus dbus-x11
  # a real panel for the tray tests: Xfce's notification area is a StatusNotifierItem
  # watcher and host and an X11 tray
  xfce4-panel
  # Wayland for the program's tests: Weston's headless backend
  weston
  # locale sources: the window tests under Wine compile their locales with localedef
  locales
  # the application icon, rendered from one source image at build time
  librsvg2-bin icoutils libglib2.0-dev-bin
  # the .deb and its checks
  dpkg-dev fakeroot file lintian desktop-file-utils appstream
  # the Windows installer
  wixl msitools
  # the front end's font is cut from this one (scripts/make-frontend-font.sh)
  fonts-dejavu-core python3-fonttools
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  # Without an fsync per file: a machine that crashes while installing is set up anew.
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    -o Dpkg::Options::=--force-unsafe-io "${missing[@]}"
else
  echo "setup: all packages present"
fi
