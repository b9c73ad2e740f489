#!/bin/sh
# A private Secret Service for the secret store's tests and benchmark: a D-Bus session bus of
# its own with a gnome-keyring on it, whose login keyring (the default collection) is created
# and unlocked with a throwaway password; everything lives in DIR. The keyring of whoever runs
# the tests is never touched, and no prompt can reach their screen (no DISPLAY on this bus).
#   secret-service.sh start DIR   prints the bus's address once the keyring answers on it
#   secret-service.sh restart-keyring DIR   ends the keyring and starts another in its place
#   secret-service.sh stop DIR    ends the bus and the keyring that "start" started
# Needs: scripts/install-deps.sh secrets.
set -eu
[ $# -eq 2 ] || { echo "usage: $0 start|restart-keyring|stop DIR" >&2; exit 2; }
DIR=$2

stop() {
    for name in keyring bus; do
        if [ -s "$DIR/$name.pid" ]; then
            kill "$(cat "$DIR/$name.pid")" 2>/dev/null || true
            rm -f "$DIR/$name.pid"
        fi
    done
}

# The keyring, on the bus of "start", with the login keyring in DIR (made on the first run).
start_keyring() {
    printf '%s' kestrum-test-keyring |
        env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS="$address" HOME="$DIR/home" \
            XDG_DATA_HOME="$DIR/data" XDG_CONFIG_HOME="$DIR/home/.config" XDG_RUNTIME_DIR="$DIR/run" \
            gnome-keyring-daemon --foreground --unlock --components=secrets >>"$DIR/keyring.log" 2>&1 &
    echo $! >"$DIR/keyring.pid"
    # Ready when the keyring owns its name and its default collection is there. (Asking the
    # name before it is owned would make the bus start a second keyring.)
    i=0
    until dbus-send --bus="$address" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
              org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
              grep -q 'boolean true' &&
          dbus-send --bus="$address" --print-reply --dest=org.freedesktop.secrets \
              /org/freedesktop/secrets org.freedesktop.Secret.Service.ReadAlias string:default \
              2>/dev/null | grep -q 'collection/'; do
        i=$((i + 1))
        if [ $i -ge 200 ]; then
            echo "secret-service.sh: the keyring did not come up in 10 s" >&2
            cat "$DIR/bus.log" "$DIR/keyring.log" >&2
            stop
            exit 1
        fi
        sleep 0.05
    done
}

address="unix:path=$DIR/bus"
case "$1" in
start)
    for program in dbus-daemon dbus-send gnome-keyring-daemon; do
        command -v $program >/dev/null ||
            { echo "secret-service.sh: no $program (scripts/install-deps.sh secrets)" >&2; exit 1; }
    done
    mkdir -p "$DIR/home" "$DIR/data" "$DIR/run"
    chmod 700 "$DIR" "$DIR/run"
    # Services the bus starts (the keyring's prompter) inherit its environment.
    env -u DISPLAY -u WAYLAND_DISPLAY dbus-daemon --session --address="$address" --fork \
        --print-pid >"$DIR/bus.pid" 2>"$DIR/bus.log"
    start_keyring
    echo "$address"
    ;;
restart-keyring)
    # As after a crash or a new login: another process, another connection on the same bus.
    kill "$(cat "$DIR/keyring.pid")"
    i=0
    while dbus-send --bus="$address" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
              org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
              grep -q 'boolean true'; do
        i=$((i + 1))
        [ $i -ge 200 ] && { echo "secret-service.sh: the keyring did not end" >&2; exit 1; }
        sleep 0.05
    done
    start_keyring
    ;;
stop)
    stop
    ;;
*)
    echo "usage: $0 start|restart-keyring|stop DIR" >&2
    exit 2
    ;;
esac
