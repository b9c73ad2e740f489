#!/bin/sh
# Makes Kestrum's packages in dist/ (or $KESTRUM_DIST):
# - the Debian package kestrum_VERSION_ARCH.deb: a release build, binaries stripped, made by
#   CPack with its dependencies computed by dpkg-shlibdeps; install it with
#   apt install ./dist/kestrum_*.deb
# - the Windows ZIP (Kestrum.exe, kestrum-find.exe, the manual, a read-me), when the
#   Windows build script scripts/build-windows.sh is there.
# Installs what it needs with apt (through sudo when not run as root).
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
DIST=${KESTRUM_DIST:-$ROOT/dist}
BUILD=${KESTRUM_PACKAGE_BUILD:-$ROOT/build-package}
VERSION=$(sed -n 's/^project(Kestrum VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")

"$ROOT/scripts/install-deps.sh" build qt package

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DKESTRUM_WITH_QT=ON -DKESTRUM_WITH_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j2
mkdir -p "$DIST"
cpack --config "$BUILD/CPackConfig.cmake" -B "$DIST" >/dev/null
rm -rf "$DIST/_CPack_Packages"
for deb in "$DIST"/kestrum_"$VERSION"_*.deb; do
    echo "package.sh: made $deb"
    dpkg-deb -f "$deb" Depends | sed 's/^/package.sh:   Depends: /'
done

# ---- Windows.
if [ ! -f "$ROOT/scripts/build-windows.sh" ]; then
    echo "package.sh: NO Windows ZIP: scripts/build-windows.sh does not exist yet (the Windows build is still to come)"
    exit 0
fi
WINBUILD=${KESTRUM_WINDOWS_BUILD:-$ROOT/build-windows}
sh "$ROOT/scripts/build-windows.sh" "$WINBUILD"
find_exe() { find "$WINBUILD" -type f -iname "$1" | head -n 1; }
KESTRUM_EXE=$(find_exe Kestrum.exe)
FIND_EXE=$(find_exe kestrum-find.exe)
if [ -z "$KESTRUM_EXE" ] || [ -z "$FIND_EXE" ]; then
    echo "package.sh: the Windows build made no Kestrum.exe and kestrum-find.exe under $WINBUILD" >&2
    exit 1
fi
STAGE=$(mktemp -d)
trap 'rm -rf "$STAGE"' EXIT
mkdir "$STAGE/Kestrum-$VERSION"
cp "$KESTRUM_EXE" "$STAGE/Kestrum-$VERSION/Kestrum.exe"
cp "$FIND_EXE" "$STAGE/Kestrum-$VERSION/kestrum-find.exe"
# F1 looks for the manual beside the program, named after it.
cp "$ROOT/data/kestrum.html" "$STAGE/Kestrum-$VERSION/Kestrum.html"
sed 's/$/\r/' "$ROOT/data/windows/README.txt" > "$STAGE/Kestrum-$VERSION/README.txt"
ZIP="$DIST/Kestrum-$VERSION-windows.zip"
rm -f "$ZIP"
(cd "$STAGE" && cmake -E tar cf "$ZIP" --format=zip "Kestrum-$VERSION")
echo "package.sh: made $ZIP"
