#!/bin/bash
# What a screen reader gets from the desktop program: kestrum runs under a private Xvfb in a
# private D-Bus session with the AT-SPI bus, Qt's bridge always on, against a small scripted
# news server on 127.0.0.1 (a free port); a pyatspi client reads the accessibility tree of the
# main window and of Setup, and the events the Answer box sends while the program connects.
# Takes screenshots on the way: the main window, the main window after Tab (focus marks),
# Setup, and the main window with a 16 pt desktop font (through Qt's GTK platform theme when
# it is installed). Also runs the Qt accessibility tests there, where the bridge is active.
#
#   scripts/atspi-check.sh [BUILD_DIR [OUT_DIR]]      (defaults: build, build/atspi)
#
# Needs Xvfb, xdotool, ImageMagick's import, dbus-run-session, at-spi2-core and the system
# python3 with python3-pyatspi.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/common.sh"
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
OUT=${2:-$BUILD/atspi}
KESTRUM="$BUILD/src/kestrum/kestrum"
[ -x "$KESTRUM" ] || { echo "atspi-check: no $KESTRUM" >&2; exit 1; }
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)

WORK=$(mktemp -d)
SERVER_PID=""
cleanup() {
    if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; fi
    stop_wine_and_xvfb
    rm -rf "$WORK"
}
trap cleanup EXIT

# A news server that greets, lists three groups for any pattern and describes one.
cat >"$WORK/server.py" <<'EOF'
import socket, sys, threading
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(5)
open(sys.argv[1], "w").write(str(listener.getsockname()[1]))
def serve(conn):
    f = conn.makefile("rb")
    conn.sendall(b"200 news.example.org ready (posting ok)\r\n")
    for line in f:
        command = line.decode("latin-1").strip()
        verb = command.split(" ")[0].upper()
        if verb == "CAPABILITIES":
            conn.sendall(b"101 Capability list:\r\nVERSION 2\r\nREADER\r\nLIST ACTIVE NEWSGROUPS COUNTS\r\n.\r\n")
        elif verb == "MODE":
            conn.sendall(b"200 news.example.org ready (posting ok)\r\n")
        elif command.lower().startswith("list counts"):
            conn.sendall(b"215 list follows\r\ncomp.lang.c 1212 1 1212 y\r\ncomp.os.linux.misc 3401 1 3401 y\r\n"
                         b"comp.std.c 310 1 310 y\r\n.\r\n")
        elif command.lower().startswith("list newsgroups"):
            conn.sendall(b"215 list follows\r\ncomp.lang.c\tDiscussion about C.\r\n.\r\n")
        elif verb == "QUIT":
            conn.sendall(b"205 bye\r\n")
            break
        else:
            conn.sendall(b"500 unknown command\r\n")
    conn.close()
while True:
    conn, _ = listener.accept()
    threading.Thread(target=serve, args=(conn,), daemon=True).start()
EOF
python3 "$WORK/server.py" "$WORK/port" &
SERVER_PID=$!
for _ in $(seq 50); do [ -s "$WORK/port" ] && break; sleep 0.1; done
PORT=$(cat "$WORK/port")

mkdir -p "$WORK/config" "$WORK/runtime" "$WORK/config16/gtk-3.0"
chmod 700 "$WORK/runtime"
printf '[Setup]\nServer=127.0.0.1\nPort=%s\nTimeout=5000\nFast=1\n' "$PORT" >"$WORK/config/kestrum.INI"
cp "$WORK/config/kestrum.INI" "$WORK/config16/kestrum.INI"
printf '[Settings]\ngtk-font-name = DejaVu Sans 16\n' >"$WORK/config16/gtk-3.0/settings.ini"

# The client: the tree of a window, as a screen reader walks it.
cat >"$WORK/tree.py" <<'EOF'
import sys, pyatspi
def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None and a.name == "kestrum":
            return a
def describe(node, depth, out):
    role = node.getRoleName()
    labelled = [r.getTarget(0).name for r in node.getRelationSet()
                if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
    members = [r.getNTargets() for r in node.getRelationSet()
               if r.getRelationType() == pyatspi.RELATION_MEMBER_OF]
    states = node.getState()
    marks = [n for n, s in (("focusable", pyatspi.STATE_FOCUSABLE), ("focused", pyatspi.STATE_FOCUSED),
                            ("checked", pyatspi.STATE_CHECKED), ("editable", pyatspi.STATE_EDITABLE),
                            ("read-only", pyatspi.STATE_READ_ONLY)) if states.contains(s)]
    text = ""
    try:
        t = node.queryText()
        text = t.getText(0, t.characterCount)
    except NotImplementedError:
        pass
    line = "  " * depth + "%s %r" % (role, node.name)
    if labelled: line += " labelled-by=%r" % labelled
    if members: line += " member-of=%d" % members[0]
    if text and role in ("text", "password text"): line += " text=%r" % text
    if marks: line += " [" + ",".join(marks) + "]"
    out.append(line)
    if role == "table":
        out.append("  " * (depth + 1) + "(%d cells)" % node.childCount)
        return
    for i in range(node.childCount):
        describe(node.getChildAtIndex(i), depth + 1, out)
a = app()
if a is None:
    sys.exit("no kestrum on the AT-SPI bus")
out = []
for i in range(a.childCount):
    window = a.getChildAtIndex(i)
    if window.name == sys.argv[1]:
        describe(window, 0, out)
print("\n".join(out))
EOF

# Events from the Answer box while Connect runs: what a screen reader hears of its news.
cat >"$WORK/events.py" <<'EOF'
import subprocess, sys, threading, pyatspi
from gi.repository import GLib
heard = []
def on_event(event):
    try:
        source = event.source
        if source.getRoleName() in ("text",) and source.name in ("Answer:", "Status:", "Error:"):
            heard.append("%s from %r: %r" % (event.type, source.name, event.any_data))
    except Exception:
        pass
for kind in ("object:property-change:accessible-value", "object:property-change:accessible-name",
             "object:text-changed", "object:text-changed:insert", "object:text-changed:delete"):
    pyatspi.Registry.registerEventListener(on_event, kind)
def act():
    subprocess.run(["xdotool", "key", "alt+c"])
    return False
def stop():
    pyatspi.Registry.stop()
    return False
GLib.timeout_add(500, act)
GLib.timeout_add(3500, stop)
pyatspi.Registry.start()
print("\n".join(dict.fromkeys(heard)))
EOF

cat >"$WORK/session.sh" <<'EOF'
set -eu
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
sleep 1
window() { timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -1; }
capture() { sleep 0.7; import -window "$1" "$2"; }

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$KESTRUM" &
program=$!
main=$(window Kestrum)
xdotool windowfocus --sync "$main"
sleep 1
capture "$main" "$OUT/main-window.png"
echo "== main window"
/usr/bin/python3 "$WORK/tree.py" Kestrum
echo "== events of the read-only boxes during Connect"
/usr/bin/python3 "$WORK/events.py"
xdotool key Tab Tab             # from "&Connect" past the filter box round to the search box
xdotool type --delay 30 comp
xdotool key Return
sleep 1
xdotool key Tab
capture "$main" "$OUT/main-window-list-focused.png"
echo "== main window after a search, Tab pressed"
/usr/bin/python3 "$WORK/tree.py" Kestrum | grep -E "focused|^ *table" || true
xdotool key alt+s
setup=$(window Setup)
xdotool windowfocus --sync "$setup"
sleep 0.5
echo "== Setup as it opens: the focus"
/usr/bin/python3 "$WORK/tree.py" Setup | grep focused || true
for _ in 1 2 3 4 5 6; do xdotool key Tab; sleep 0.3; done # from "OK" to the security buttons
capture "$setup" "$OUT/setup-dialog-radio-focused.png"
echo "== Setup"
/usr/bin/python3 "$WORK/tree.py" Setup
xdotool key Escape
xdotool key Escape
wait "$program"

echo "== the Qt accessibility tests, bridge active"
(cd "$BUILD/tests/qt" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb \
    ./qt_backend_tests --gtest_filter='CAccessibilityTest.*' 2>&1 | grep -E '^\[ *(OK|FAILED|SKIPPED|PASSED) |Failure|Which is|Expected' || true)

if [ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqgtk3.so ]; then
    echo "== the main window with a 16 pt desktop font (GTK settings through Qt's GTK theme)"
    XDG_CONFIG_HOME="$CONFIG16" QT_QPA_PLATFORMTHEME=gtk3 QT_QPA_PLATFORM=xcb "$KESTRUM" &
    program=$!
    main=$(window Kestrum)
    xdotool windowfocus --sync "$main"
    capture "$main" "$OUT/main-window-16pt.png"
    xdotool key Escape
    wait "$program"
fi
kill "$bus" 2>/dev/null || true
EOF
start_xvfb "$WORK" 1600x1000x24
XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runtime" KESTRUM="$KESTRUM" OUT="$OUT" WORK="$WORK" \
    BUILD="$BUILD" CONFIG16="$WORK/config16" dbus-run-session -- bash "$WORK/session.sh"
for picture in "$OUT"/*.png; do
    echo "atspi-check: $picture $(identify -format '%wx%h' "$picture" 2>/dev/null || true)"
done
