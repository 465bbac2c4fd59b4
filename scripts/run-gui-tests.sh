#!/usr/bin/env bash
# Runs one GUI test program on a desktop of its own:
#   scripts/run-gui-tests.sh PROGRAM [ARGUMENTS...]
#
# - Xvfb, 1024x768 with 24-bit colour at 96 dpi, on a display number that the server picks itself
#   (-displayfd), with a cookie of its own: programs run in parallel under ctest -j without
#   sharing a display or the keyboard focus.
# - openbox as window manager, so that a shown frame is activated and takes the focus as on a
#   desktop; the program starts once openbox runs.
# - The fixed desktop of install/GUI/framework/base/testsupport/desktop: GTK settings (the Adwaita
#   theme, DejaVu Sans 9, no animation) with a small CSS, the DejaVu fonts through a fontconfig
#   file, openbox's settings, and the LeakSanitizer suppressions for the libraries under wx.
#
# The exit status is the program's. What the run writes (caches, the servers' logs) goes into a
# temporary folder that is removed at the end; the servers' logs are shown when the program
# fails.
set -uo pipefail

if (($# < 1)); then
  echo "usage: $0 PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi

repo=$(cd "$(dirname "$0")/.." && pwd)
desktop=$repo/install/GUI/framework/base/testsupport/desktop
run=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-gui-XXXXXX")
xvfb_pid=
wm_pid=

stop() {
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$run"
}
trap stop EXIT

fail() {
  echo "run-gui-tests: $*" >&2
  cat "$run"/*.log >&2 2>/dev/null
  exit 1
}

# Both servers report that they are ready through this pipe: Xvfb writes its display number,
# openbox's start-up command a line.
mkfifo "$run/ready" || fail "cannot make a pipe in $run"
exec 3<>"$run/ready"

# The server reads every cookie of its file whatever the display it names; the client needs
# the entry of the display the server chose, added once it is known.
export XAUTHORITY=$run/Xauthority
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d " \n")
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 . "$cookie" || fail "xauth failed"

Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -auth "$XAUTHORITY" \
  >"$run/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 display <&3 || fail "Xvfb did not start"
export DISPLAY=:$display
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie" || fail "xauth failed"

export XDG_CONFIG_HOME=$desktop
export XDG_CONFIG_DIRS=$desktop
export XDG_DATA_HOME=$run/data
export XDG_CACHE_HOME=$run/cache
export XDG_RUNTIME_DIR=$run/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

openbox --config-file "$desktop/openbox/rc.xml" --startup "sh -c 'echo >\"$run/ready\"'" \
  >"$run/openbox.log" 2>&1 &
wm_pid=$!
read -r -t 20 _ <&3 || fail "openbox did not start"
exec 3<&-

export FONTCONFIG_FILE=$desktop/fontconfig/fonts.conf
export GTK_THEME=Adwaita
export GDK_BACKEND=x11
export GDK_SCALE=1
export GDK_DPI_SCALE=1
export GTK_IM_MODULE=gtk-im-context-simple
export GSETTINGS_BACKEND=memory
export NO_AT_BRIDGE=1
export DBUS_SESSION_BUS_ADDRESS=disabled:
# GLib's slice allocator keeps freed blocks, which LeakSanitizer would report.
export G_SLICE=always-malloc
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$desktop/lsan.supp:print_suppressions=0

"$@"
status=$?
if ((status != 0)); then
  cat "$run/openbox.log" "$run/xvfb.log" >&2 2>/dev/null
fi
exit "$status"
