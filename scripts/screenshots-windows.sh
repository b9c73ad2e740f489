#!/bin/bash
# Takes pictures of the Windows program's dialogs under Wine, on real Win32 windows:
# the window tests' disabled screenshot case runs the program against the tests' fake server
# inside Wine's virtual desktop (which draws the title bars) in a private Xvfb and Wine prefix.
#
#   scripts/screenshots-windows.sh [BUILD_DIR [OUT_DIR]]   (defaults: build-windows-x86_64, docs)
#
# Writes OUT_DIR/main-window-windows.png (after a search for "comp"), and main-window-large-windows.png
# (the window made bigger, "lang" in the filter box), setup-dialog-windows.png,
# about-box-windows.png and password-dialog-windows.png into BUILD_DIR/screenshots. Needs the x86_64 build with its tests
# (scripts/build-windows.sh x86_64), Wine, Xvfb and ImageMagick.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/common.sh"
BUILD=$(cd "${1:-$ROOT/build-windows-x86_64}" && pwd)
OUT=${2:-$ROOT/docs}
TESTS="$BUILD/tests/win32/window_tests.exe"
[ -f "$TESTS" ] || { echo "screenshots-windows: no $TESTS; build the x86_64 tests first" >&2; exit 1; }
mkdir -p "$OUT" "$BUILD/screenshots"
OUT=$(cd "$OUT" && pwd)

WORK=$(mktemp -d)
cleanup() {
    stop_wine_and_xvfb
    rm -rf "$WORK"
}
trap cleanup EXIT

start_xvfb "$WORK" 1024x768x24
make_wine_prefix "$WORK/wine"

mkdir -p "$WORK/shots"
KESTRUM_SCREENSHOT_DIR=$(winepath -w "$WORK/shots" 2>/dev/null)
export KESTRUM_SCREENSHOT_DIR
wine explorer /desktop=kestrum,1024x768 "$TESTS" --gtest_also_run_disabled_tests \
    --gtest_filter='CScreenshotTest.*'
wineserver -w

convert "$WORK/shots/main-window.bmp" "$OUT/main-window-windows.png"
convert "$WORK/shots/main-window-large.bmp" "$BUILD/screenshots/main-window-large-windows.png"
convert "$WORK/shots/setup-dialog.bmp" "$BUILD/screenshots/setup-dialog-windows.png"
convert "$WORK/shots/about-box.bmp" "$BUILD/screenshots/about-box-windows.png"
convert "$WORK/shots/password-dialog.bmp" "$BUILD/screenshots/password-dialog-windows.png"
echo "$OUT/main-window-windows.png"
ls "$BUILD"/screenshots/*.png
