#!/bin/sh
# Sets up Kestrum on this machine and runs its main job: a search of a news server.
#
#   scripts/demo.sh [TEXT]
#
# Installs what is missing (apt), builds, and searches the server configured in Kestrum's
# Setup. With no server configured, it first starts a local INN with demo groups on
# 127.0.0.1:11120 and searches that. On a desktop (DISPLAY or WAYLAND_DISPLAY set) it then
# opens the desktop program on the same server.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/common.sh"
BUILD="$ROOT/build"
DEMO_DIR=${KESTRUM_DEMO_DIR:-/tmp/kestrum-demo}
DEMO_PORT=${KESTRUM_DEMO_PORT:-11120}  # the tests use 11119
TEXT=${1:-}

display=0
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then display=1; fi

parts="build"
[ $display = 1 ] && parts="$parts qt"
# shellcheck disable=SC2086
"$ROOT/scripts/install-deps.sh" $parts

with_qt=OFF
[ $display = 1 ] && with_qt=ON
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DKESTRUM_WITH_QT=$with_qt \
      -DKESTRUM_WITH_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j2 --target kestrum-find
FIND="$BUILD/src/cli/kestrum-find"

# The desktop program's settings decide, read by kestrum-find itself: without a server
# configured it stops with a usage error that says so.
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
configured=yes
echo "\$ kestrum-find '$TEXT'"
status=0
"$FIND" --format table "$TEXT" 2>"$errors" || status=$?
if [ $status -eq 2 ] && grep -q "no news server given" "$errors"; then
    configured=""
    echo "No news server configured: starting a local INN with demo groups on 127.0.0.1:$DEMO_PORT."
    $SUDO "$ROOT/scripts/inn-server.sh" start "$DEMO_DIR/inn" "$DEMO_PORT" "$ROOT/tests/inn/groups.tsv"
    echo "(stop it later with: $SUDO $ROOT/scripts/inn-server.sh stop $DEMO_DIR/inn)"
    echo "\$ kestrum-find --server 127.0.0.1 --port $DEMO_PORT '$TEXT'"
    "$FIND" --server 127.0.0.1 --port "$DEMO_PORT" --format table "$TEXT"
else
    cat "$errors" >&2
    [ $status -eq 0 ] || exit $status
fi

if [ $display = 1 ]; then
    cmake --build "$BUILD" -j2 --target kestrum
    if [ -z "$configured" ]; then
        # Keep the user's own settings untouched: the demo gets a profile of its own.
        mkdir -p "$DEMO_DIR/config"
        printf '[Setup]\nServer=127.0.0.1\nPort=%s\nTimeout=10000\nFast=1\n' "$DEMO_PORT" \
            > "$DEMO_DIR/config/kestrum.INI"
        XDG_CONFIG_HOME="$DEMO_DIR/config" "$BUILD/src/kestrum/kestrum"
    else
        "$BUILD/src/kestrum/kestrum"
    fi
fi
