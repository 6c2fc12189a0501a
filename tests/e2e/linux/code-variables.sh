#!/usr/bin/env bash
# Variables that load code into the program or open a tool, against the real programs
# on a desktop (run through with-desktop.sh). A marker library, copied under one name
# per variable, writes a line naming itself and the process that loaded it.
# With GTK_MODULES, WEBKIT_INJECTED_BUNDLE_PATH, GTK_DEBUG=interactive and LD_PRELOAD
# set, the shipped program loads no module into itself and no bundle into its web
# process, and the processes it starts (bwrap, the network and web processes) do not
# inherit the preload, which the dynamic loader put into the program itself before
# main. The program with developer tools keeps the variables: its module loads, and its
# helpers take the preload (the web process's sandbox shows it no bundle or preload
# file), so the checks can see them. GTK's inspector keys: GtkInspectorKeysTest.cpp.
#   code-variables.sh SHIPPED_PROGRAM DEVELOPER_PROGRAM MARKER_LIBRARY
set -u
shipped="$1"
developer="$2"
marker="$3"
. "$(dirname "$0")/../../support/script-helpers.sh"
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { fail_showing_logs "$work" "$@"; }

export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"
export LC_ALL=C.UTF-8 LANGUAGE=
unset DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN
for use in gtk-module bundle preload; do cp "$marker" "$work/$use.so"; done

page_talked() { grep -q "原因=OnBrowserWebMessageReceived" "$work/$1.log" 2>/dev/null; }
loaded() { grep "PELLOKIN-LOADED $2.so INTO" "$work/$1.log" | sed 's/.* INTO //' | sort -u | tr '\n' ' '; }
# Starts a program; leaves its pid in $run.
start() {
  local name="$1" program="$2"
  shift 2
  env "$@" "$program" >"$work/$name.log" 2>&1 &
  run=$!
  pids+=("$run")
  wait_until 90 page_talked "$name" || fail "$name: the page sent no bridge message"
}
stop() {
  kill "$run"
  wait "$run" 2>/dev/null
}
variables=(GTK_MODULES="$work/gtk-module.so" WEBKIT_INJECTED_BUNDLE_PATH="$work/bundle.so"
           GTK_DEBUG=interactive LD_PRELOAD="$work/preload.so")

# An injected bundle or a module would load before the page talks.
start developer-variables "$developer" "${variables[@]}"
echo "developer build: module into [$(loaded developer-variables gtk-module)]," \
     "bundle into [$(loaded developer-variables bundle)], preload into [$(loaded developer-variables preload)]"
[ -n "$(loaded developer-variables gtk-module)" ] || fail "the developer build loaded no GTK module"
[ "$(loaded developer-variables preload)" != "$(basename "$developer" | cut -c1-15) " ] ||
  fail "the developer build's helper processes took no preload"
stop

start shipped-variables "$shipped" "${variables[@]}"
[ -z "$(loaded shipped-variables gtk-module)" ] || fail "the shipped program loaded a GTK module"
[ -z "$(loaded shipped-variables bundle)" ] || fail "the shipped program's web process loaded an injected bundle"
preloaded=$(loaded shipped-variables preload)
[ "$preloaded" = "$(basename "$shipped" | cut -c1-15) " ] || fail "the preload reached more than the program itself: $preloaded"
grep -q "cannot be preloaded" "$work/shipped-variables.log" && fail "a helper process of the shipped program tried the preload"
stop
echo "shipped build: no module, no bundle; the preload only in the program itself"
exit 0
