#!/bin/bash
# What a user sees while the desktop program works, on real windows under Xvfb.
# Against a server that lists 10,000 groups a second for 30 s: screenshots 1.5 s apart during
# the listing (how many pixels differ), the time from Escape to the server seeing the
# connection closed, the program still there, and a second Escape ending it. Against a
# server that takes the connection and never greets: how soon the window is on screen.
#
# Run by hand (not in CI):
#   bench/watch.sh linux [BUILD] [OUT]        the Qt program, BUILD default build
#   bench/watch.sh wine [WINBUILD] [OUT]      Kestrum.exe under Wine, default build-windows-x86_64
# OUT (default a new folder in /tmp) keeps the screenshots as PNG.
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
. "$HERE/common.sh"
KIND=${1:-linux}
case "$KIND" in
linux) BUILD=${2:-$ROOT/build}; PROGRAM=$BUILD/src/kestrum/kestrum ;;
wine) BUILD=${2:-$ROOT/build-windows-x86_64}; PROGRAM=$BUILD/src/kestrum/Kestrum.exe ;;
*) die "KIND is linux or wine" ;;
esac
[ -f "$PROGRAM" ] || die "no $PROGRAM"
for tool in Xvfb xdotool import compare python3; do
    command -v "$tool" >/dev/null || die "needs $tool (scripts/install-deps.sh gui-tools)"
done
OUT=${3:-$(mktemp -d /tmp/kestrum-watch.XXXXXX)}
mkdir -p "$OUT"
WORK=$(mktemp -d /tmp/kestrum-watch-work.XXXXXX)
PIDS=()
cleanup() {
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    [ "$KIND" = wine ] && WINEPREFIX=$WORK/wine wineserver -k 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
PIDS+=($!)
read -r -t 10 DISPLAY_NUMBER <&5 || die "Xvfb did not start"
export DISPLAY=:$DISPLAY_NUMBER

now() { date +%s.%N; }
elapsed_ms() { python3 -c "import sys; print(round((float(sys.argv[2]) - float(sys.argv[1])) * 1000))" "$1" "$2"; }

# A server of MODE; sets SERVER_PORT and SERVER_LOG.
start_server() {
    SERVER_LOG=$WORK/server-$1.log
    python3 -u "$HERE/paced_server.py" 0 "$1" >"$SERVER_LOG" 2>&1 &
    PIDS+=($!)
    for _ in $(seq 100); do
        grep -q '^ready' "$SERVER_LOG" 2>/dev/null && break
        sleep 0.05
    done
    SERVER_PORT=$(awk '/^ready/ { print $2 }' "$SERVER_LOG")
    [ -n "$SERVER_PORT" ] || die "the server did not start"
}

if [ "$KIND" = wine ]; then
    export WINEPREFIX=$WORK/wine WINEDEBUG=-all
    mkdir -p "$WINEPREFIX"
    wineserver -p 120 # kept running: the measured start is the program's, not Wine's
    wineboot -i >/dev/null 2>&1
    PROFILE_DIR=$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming
else
    PROFILE_DIR=$WORK/config
fi
mkdir -p "$PROFILE_DIR" "$WORK/runtime"
chmod 700 "$WORK/runtime"

write_profile() {
    printf '[Setup]\r\nServer=127.0.0.1\r\nPort=%s\r\nTimeout=10000\r\nFast=1\r\n' "$1" >"$PROFILE_DIR/kestrum.INI"
}

# Starts the program; sets PROGRAM_PID and START (the time it was started).
start_program() {
    START=$(now)
    if [ "$KIND" = wine ]; then
        wine "$PROGRAM" >/dev/null 2>&1 &
    else
        QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$PROFILE_DIR XDG_RUNTIME_DIR=$WORK/runtime "$PROGRAM" >/dev/null 2>&1 &
    fi
    PROGRAM_PID=$!
    PIDS+=($PROGRAM_PID)
}

# Waits for the main window to be on screen; sets WINDOW and SHOWN.
wait_window() {
    WINDOW=$(xdotool search --sync --onlyvisible --name '^Kestrum$' | head -1)
    SHOWN=$(now)
    # No window manager: the keyboard goes where the pointer is.
    xdotool mousemove --window "$WINDOW" 40 40
}

shot() { import -window root "$OUT/$1.png"; }
differing() { compare -metric AE "$OUT/$1.png" "$OUT/$2.png" null: 2>&1 || true; }

wait_closed() { # waits for the server's next "closed" line after line $1; prints its time
    for _ in $(seq 500); do
        local t
        t=$(awk -v n="$1" '/^closed/ { c++; if (c > n) { print $2; exit } }' "$SERVER_LOG")
        [ -n "$t" ] && { echo "$t"; return 0; }
        sleep 0.01
    done
    echo never
}

gone_within() { # true when PROGRAM_PID ends within $1 s
    for _ in $(seq "$(( $1 * 20 ))"); do
        kill -0 "$PROGRAM_PID" 2>/dev/null || return 0
        sleep 0.05
    done
    return 1
}

echo "== $KIND: a listing of 10,000 groups a second for 30 s"
start_server paced
write_profile "$SERVER_PORT"
start_program
wait_window
sleep 1
xdotool type --delay 20 comp
xdotool key alt+f
sleep 1
shot listing-1
sleep 1.5
shot listing-2
sleep 1.5
shot listing-3
echo "pixels differing, 1.5 s apart: $(differing listing-1 listing-2), $(differing listing-2 listing-3)"
ESCAPE=$(now)
xdotool key Escape
CLOSED=$(wait_closed 0)
[ "$CLOSED" = never ] && echo "the connection was not closed" || echo "Escape to the connection closed: $(elapsed_ms "$ESCAPE" "$CLOSED") ms"
sleep 1
shot stopped
kill -0 "$PROGRAM_PID" 2>/dev/null && echo "the program stays after Escape" || echo "the program ended at the Escape"
xdotool key Escape
gone_within 5 && echo "a second Escape ended the program" || echo "the program is still running after a second Escape"

echo "== $KIND: a server that never greets"
start_server silent
write_profile "$SERVER_PORT"
start_program
wait_window
echo "the window on screen $(elapsed_ms "$START" "$SHOWN") ms after the start"
sleep 0.5
shot connecting
xdotool key Escape
CLOSED=$(wait_closed 0)
[ "$CLOSED" = never ] && echo "the connect was not stopped" || echo "Escape stopped the connect"
sleep 0.5
shot connect-stopped
kill -0 "$PROGRAM_PID" 2>/dev/null && echo "the program stays after Escape" || echo "the program ended at the Escape"
xdotool key Escape
gone_within 5 && echo "a second Escape ended the program" || echo "the program is still running"
echo "screenshots: $OUT"
