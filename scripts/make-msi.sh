#!/bin/sh
# Makes Kestrum's Windows installer from a Windows build with wixl: the per-user MSI that
# data/windows/Kestrum.wxs describes, holding Kestrum.exe, kestrum-find.exe, the manual as
# Kestrum.html and the licence as LICENSE.txt (CR LF line ends, for Notepad).
# Usage: scripts/make-msi.sh ARCH OUTPUT.msi [VERSION]
#   ARCH: i686 (the shipping build, build-windows-i686) or x86_64 (its twin, which runs under
#   Wine here); VERSION (default: the one in CMakeLists.txt) only for tests of an upgrade.
# Environment: KESTRUM_WINDOWS_BUILD, the build folder (default: build-windows-ARCH);
#   KESTRUM_MSI_MANUAL, the manual to ship (default: data/kestrum.html), for upgrade tests.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
[ $# -eq 2 ] || [ $# -eq 3 ] || { echo "usage: scripts/make-msi.sh i686|x86_64 OUTPUT.msi [VERSION]" >&2; exit 2; }
ARCH=$1
case "$ARCH" in
    i686) MSI_ARCH=x86 WIN64=no ;;
    x86_64) MSI_ARCH=x64 WIN64=yes ;;
    *) echo "make-msi: unknown architecture '$ARCH' (i686 or x86_64)" >&2; exit 2 ;;
esac
OUTPUT=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
VERSION=${3:-$(sed -n 's/^project(Kestrum VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")}
# The next version in the third field, which closes the range of the same version's rebuilds.
NEXT_VERSION=$(echo "$VERSION" | awk -F. '{ printf "%d.%d.%d\n", $1, $2, $3 + 1 }')
BUILD=${KESTRUM_WINDOWS_BUILD:-$ROOT/build-windows-$ARCH}

STAGE=$(mktemp -d)
trap 'rm -rf "$STAGE"' EXIT
for file in src/kestrum/Kestrum.exe src/cli/kestrum-find.exe src/kestrum/win32-resources/Kestrum.ico; do
    [ -f "$BUILD/$file" ] || { echo "make-msi: $BUILD/$file is missing: build it first (scripts/build-windows.sh $ARCH)" >&2; exit 1; }
    cp "$BUILD/$file" "$STAGE/"
done
# F1 looks for the manual beside the program, named after it.
cp "${KESTRUM_MSI_MANUAL:-$ROOT/data/kestrum.html}" "$STAGE/Kestrum.html"
sed 's/$/\r/' "$ROOT/LICENSE" > "$STAGE/LICENSE.txt"

# wixl finds the files relative to the current folder and writes an MSI only on success.
rm -f "$OUTPUT"
(cd "$STAGE" && wixl -a "$MSI_ARCH" -D Version="$VERSION" -D NextVersion="$NEXT_VERSION" -D Win64="$WIN64" \
    -D Files=. -o "$OUTPUT" "$ROOT/data/windows/Kestrum.wxs")
[ -s "$OUTPUT" ] || { echo "make-msi: wixl made no $OUTPUT" >&2; exit 1; }
