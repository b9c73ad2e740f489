#!/bin/bash
# Takes pictures of the desktop program's three dialogs for the documentation: kestrum runs
# under a virtual X server (Xvfb) against a private INN with the test groups, is driven with
# xdotool like a user, and each window is captured to a PNG.
#
#   scripts/screenshots.sh [BUILD_DIR [OUT_DIR]]      (defaults: build, docs)
#
# Writes OUT_DIR/main-window.png (after a search for "comp"), OUT_DIR/setup-dialog.png and
# OUT_DIR/about-box.png, and BUILD_DIR/main-window-large.png (the window made bigger, "lang" in
# the filter box; KESTRUM_SCREENSHOT_LARGE names another file). Needs root for INN (see
# inn-server.sh); installs the X tools when
# missing. KESTRUM_SCREENSHOT_PORT chooses INN's port (default 11319).
# NOTE: Xvfb has no window manager, so the pictures show client areas without title bars.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/common.sh"
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
OUT=${2:-$ROOT/docs}
PORT=${KESTRUM_SCREENSHOT_PORT:-11319}
KESTRUM="$BUILD/src/kestrum/kestrum"

[ -x "$KESTRUM" ] || { echo "screenshots: no $KESTRUM; build with -DKESTRUM_WITH_QT=ON" >&2; exit 1; }
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { "$ROOT/scripts/install-deps.sh" gui-tools; break; }
done
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)

WORK=$(mktemp -d)
chmod 711 "$WORK" # INN runs as user news and must reach its directory
INN_DIR="$WORK/inn"
cleanup() {
    "$ROOT/scripts/inn-server.sh" stop "$INN_DIR" >/dev/null 2>&1 || true
    stop_wine_and_xvfb
    rm -rf "$WORK"
}
trap cleanup EXIT
"$ROOT/scripts/inn-server.sh" start "$INN_DIR" "$PORT" "$ROOT/tests/inn/groups.tsv" >/dev/null

# A private profile pointing at that server; nobody's own settings are read or changed.
mkdir -p "$WORK/config" "$WORK/runtime"
chmod 700 "$WORK/runtime"
printf '[Setup]\nServer=127.0.0.1\nPort=%s\nTimeout=10000\nFast=1\n' "$PORT" >"$WORK/config/kestrum.INI"

cat >"$WORK/session.sh" <<'EOF'
set -eu
# The window named $1 once it shows (xdotool waits for it).
window() { timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -1; }
# Lets the window paint, then captures it.
capture() { sleep 0.5; import -window "$1" "$2"; }

"$KESTRUM" &
program=$!
main=$(window Kestrum)
xdotool windowfocus --sync "$main"
xdotool type --delay 30 comp
xdotool key alt+f               # "&Find": the search runs before the next key is read
sleep 1
capture "$main" "$OUT/main-window.png"

# Bigger, with a filter: the list and the filter box take the room (not for the documentation).
xdotool windowmove --sync "$main" 0 0  # all of it on the screen, which the capture keeps to
xdotool windowsize --sync "$main" 860 560
xdotool key alt+l               # "Fi&lter:" puts the focus in the filter box
xdotool type --delay 30 lang
capture "$main" "$LARGE"
xdotool key ctrl+a BackSpace

xdotool key alt+s               # "&Setup"
capture "$(window Setup)" "$OUT/setup-dialog.png"
xdotool key Escape

xdotool key alt+a               # "&About"
capture "$(window 'About Kestrum')" "$OUT/about-box.png"
xdotool key Escape

xdotool key Escape              # the main dialog: cancel ends the program
wait "$program"
EOF
start_xvfb "$WORK" 1024x768x24
LARGE=${KESTRUM_SCREENSHOT_LARGE:-$BUILD/main-window-large.png}
XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runtime" KESTRUM="$KESTRUM" OUT="$OUT" LARGE="$LARGE" \
    bash "$WORK/session.sh"
echo "screenshots: $OUT/main-window.png $OUT/setup-dialog.png $OUT/about-box.png"
