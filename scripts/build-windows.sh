#!/bin/sh
# Builds the Windows program with MinGW-w64: Kestrum.exe and kestrum-find.exe, static, into
# build-windows-ARCH/. i686 is the shipping build (32-bit, runs on 64-bit Windows too);
# x86_64 is its twin that runs here under 64-bit Wine, with the tests.
# Usage: scripts/build-windows.sh [i686|x86_64]   (default: both)
# Environment: KESTRUM_WINDOWS_CMAKE_ARGS, extra arguments for the configure step.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 0 ] && set -- i686 x86_64

for arch in "$@"; do
    case "$arch" in
        i686|x86_64) ;;
        *) echo "build-windows: unknown architecture '$arch' (i686 or x86_64)" >&2; exit 2 ;;
    esac
done

"$ROOT/scripts/install-deps.sh" windows-build

for arch in "$@"; do
    build="$ROOT/build-windows-$arch"
    # The 32-bit build cannot run here, so its tests are not built; the 64-bit twin runs them.
    tests=OFF
    [ "$arch" = x86_64 ] && tests=ON
    # shellcheck disable=SC2086
    cmake --no-warn-unused-cli -S "$ROOT" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DKESTRUM_WITH_TESTS=$tests ${KESTRUM_WINDOWS_CMAKE_ARGS:-} >/dev/null
    cmake --build "$build" -j2
    for exe in "$build/src/kestrum/Kestrum.exe" "$build/src/cli/kestrum-find.exe"; do
        [ -f "$exe" ] && echo "$arch: $exe"
    done
done
