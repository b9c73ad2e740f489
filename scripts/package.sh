#!/bin/sh
# Makes Kestrum's packages in dist/ (or $KESTRUM_DIST):
# - the Debian package kestrum_VERSION_ARCH.deb: a release build, binaries stripped, made by
#   CPack with its dependencies computed by dpkg-shlibdeps; install it with
#   apt install ./dist/kestrum_*.deb
# - the Windows ZIP Kestrum-VERSION-windows.zip (Kestrum.exe, kestrum-find.exe, the manual,
#   a read-me, the licence) from the 32-bit MinGW build;
# - the Windows installer Kestrum-VERSION.msi (scripts/make-msi.sh): the same build, installed
#   for the user alone (no administrator rights) with a Start-menu entry.
# Usage: scripts/package.sh [deb] [zip] [msi]   (no argument: all three)
# Installs what it needs with apt (through sudo when not run as root).
set -eu

MAKE_DEB=no
MAKE_ZIP=no
MAKE_MSI=no
[ $# -eq 0 ] && set -- deb zip msi
for what in "$@"; do
    case "$what" in
        deb) MAKE_DEB=yes ;;
        zip) MAKE_ZIP=yes ;;
        msi) MAKE_MSI=yes ;;
        *) echo "usage: scripts/package.sh [deb] [zip] [msi]" >&2; exit 2 ;;
    esac
done

ROOT=$(cd "$(dirname "$0")/.." && pwd)
DIST=${KESTRUM_DIST:-$ROOT/dist}
BUILD=${KESTRUM_PACKAGE_BUILD:-$ROOT/build-package}
VERSION=$(sed -n 's/^project(Kestrum VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")

mkdir -p "$DIST"

if [ $MAKE_DEB = yes ]; then
    "$ROOT/scripts/install-deps.sh" build qt package

    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DKESTRUM_WITH_QT=ON -DKESTRUM_WITH_TESTS=OFF >/dev/null
    cmake --build "$BUILD" -j2
    cpack --config "$BUILD/CPackConfig.cmake" -B "$DIST" >/dev/null
    rm -rf "$DIST/_CPack_Packages"
    for deb in "$DIST"/kestrum_"$VERSION"_*.deb; do
        echo "package.sh: made $deb"
        dpkg-deb -f "$deb" Depends | sed 's/^/package.sh:   Depends: /'
    done
fi

# ---- Windows.
[ $MAKE_ZIP = yes ] || [ $MAKE_MSI = yes ] || exit 0
# The 32-bit build is the one that ships; it runs on 64-bit Windows too.
WINBUILD=$ROOT/build-windows-i686
sh "$ROOT/scripts/build-windows.sh" i686
KESTRUM_EXE=$WINBUILD/src/kestrum/Kestrum.exe
FIND_EXE=$WINBUILD/src/cli/kestrum-find.exe
if [ ! -f "$KESTRUM_EXE" ] || [ ! -f "$FIND_EXE" ]; then
    echo "package.sh: the Windows build made no Kestrum.exe and kestrum-find.exe under $WINBUILD" >&2
    exit 1
fi

if [ $MAKE_MSI = yes ]; then
    "$ROOT/scripts/install-deps.sh" msi
    MSI="$DIST/Kestrum-$VERSION.msi"
    sh "$ROOT/scripts/make-msi.sh" i686 "$MSI"
    echo "package.sh: made $MSI"
fi

[ $MAKE_ZIP = yes ] || exit 0
STAGE=$(mktemp -d)
trap 'rm -rf "$STAGE"' EXIT
mkdir "$STAGE/Kestrum-$VERSION"
cp "$KESTRUM_EXE" "$STAGE/Kestrum-$VERSION/Kestrum.exe"
cp "$FIND_EXE" "$STAGE/Kestrum-$VERSION/kestrum-find.exe"
# F1 looks for the manual beside the program, named after it.
cp "$ROOT/data/kestrum.html" "$STAGE/Kestrum-$VERSION/Kestrum.html"
# Text files with Windows' line ends, so that Notepad shows their lines.
sed 's/$/\r/' "$ROOT/data/windows/README.txt" > "$STAGE/Kestrum-$VERSION/README.txt"
sed 's/$/\r/' "$ROOT/LICENSE" > "$STAGE/Kestrum-$VERSION/LICENSE.txt"
ZIP="$DIST/Kestrum-$VERSION-windows.zip"
rm -f "$ZIP"
(cd "$STAGE" && cmake -E tar cf "$ZIP" --format=zip "Kestrum-$VERSION")
echo "package.sh: made $ZIP"
