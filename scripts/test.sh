#!/bin/sh
# Sets up this machine for Kestrum's tests (apt: compiler, CMake, GoogleTest, Qt 6, INN,
# socat for leafnode, Cyrus's libraries, gnome-keyring, MinGW-w64, Wine), builds everything and
# runs the whole test suite, the real-server tests (INN, leafnode, Cyrus) and the Windows
# build's tests under Wine included; in CI (CI=true) also the whole suite under the sanitizers
# (scripts/test-sanitize.sh) and the fuzz targets (scripts/fuzz.sh).
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/common.sh"
BUILD=${KESTRUM_TEST_BUILD:-$ROOT/build-test}

"$ROOT/scripts/install-deps.sh" build inn leafnode cyrus qt package secrets

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUM_WITH_QT=ON -DKESTRUM_WITH_TESTS=ON
cmake --build "$BUILD" -j2
# The real-server tests start INN and leafnode as root (both serve as user news).
(cd "$BUILD" && $SUDO_ENV ctest --output-on-failure --timeout 600 "$@")

# The Windows program: built with MinGW-w64, its 64-bit twin tested under Wine.
# KESTRUM_TEST_WINDOWS=0 leaves it out.
if [ "${KESTRUM_TEST_WINDOWS:-1}" != 0 ]; then
    "$ROOT/scripts/test-windows.sh"
fi

# In CI (or when asked with KESTRUM_SANITIZE=1), the whole suite once more on a build with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer (build-asan).
if [ "${CI:-}" = true ] || [ "${KESTRUM_SANITIZE:-0}" = 1 ]; then
    "$ROOT/scripts/test-sanitize.sh" "$@"
fi

# In CI (or when asked), the fuzz targets run too: about 30 s each.
if [ "${CI:-}" = true ] || [ -n "${KESTRUM_FUZZ_TIME:-}" ]; then
    "$ROOT/scripts/fuzz.sh"
fi
