#!/bin/sh
# Sets up this machine for Kestrum's tests (apt: compiler, CMake, GoogleTest, Qt 6, INN),
# builds everything and runs the whole test suite, the real-server tests included.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KESTRUM_TEST_BUILD:-$ROOT/build-test}

"$ROOT/scripts/install-deps.sh" build inn qt package

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUM_WITH_QT=ON -DKESTRUM_WITH_TESTS=ON
cmake --build "$BUILD" -j2
# The real-server tests start INN as root (innd itself runs as user news).
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo -E"
cd "$BUILD"
$SUDO ctest --output-on-failure --timeout 600 "$@"
