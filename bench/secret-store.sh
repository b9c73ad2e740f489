#!/bin/sh
# The secret store against gnome-keyring (a private one: tests/secrets/posix/secret-service.sh),
# and how soon it answers Unavailable when no store can be reached: with no session bus at
# all, and with a bus that starts a Secret Service that never answers (the bound on reaching
# the store; D-Bus alone would wait 25 s).
#
# Run by hand (not in CI), after: cmake --build BUILD --target secret_store_bench
#   bench/secret-store.sh [BUILD] [ROUNDS]    (BUILD default build, ROUNDS default 20)
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
BUILD=${1:-$ROOT/build}
ROUNDS=${2:-20}
BENCH="$BUILD/bench/secret_store_bench"
SERVICE="$ROOT/tests/secrets/posix/secret-service.sh"
WORK=$(mktemp -d)
HUNG_PID=""
cleanup() {
    "$SERVICE" stop "$WORK/keyring" 2>/dev/null || true
    [ -n "$HUNG_PID" ] && kill "$HUNG_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

echo "== gnome-keyring (private session bus)"
mkdir "$WORK/keyring"
address=$("$SERVICE" start "$WORK/keyring")
DBUS_SESSION_BUS_ADDRESS=$address "$BENCH" "$ROUNDS"

echo "== no session bus"
mkdir "$WORK/run"
env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY XDG_RUNTIME_DIR="$WORK/run" "$BENCH" 3

echo "== a bus whose Secret Service is started but never answers"
mkdir "$WORK/services"
printf '[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/bin/sleep 12\n' \
    >"$WORK/services/org.freedesktop.secrets.service"
cat >"$WORK/hung.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$WORK/hung-bus</listen>
  <servicedir>$WORK/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$WORK/hung.conf" --fork --print-pid >"$WORK/hung.pid" 2>/dev/null
HUNG_PID=$(cat "$WORK/hung.pid")
DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/hung-bus" "$BENCH" 1
