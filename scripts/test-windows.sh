#!/bin/sh
# Builds the Windows program for both architectures and tests it: the 32-bit shipping build
# is checked as a file (PE32, subsystems, only system DLLs imported, resources); the 64-bit
# twin runs its tests under 64-bit Wine in a fresh prefix, inside Xvfb for the window tests,
# with the INN server of the CTest fixture on 127.0.0.1; the installer is checked as a file
# and, built from the twin, installed, upgraded and removed in that prefix
# (tests/install/check-msi.sh).
# Usage: scripts/test-windows.sh [ctest arguments]
# Environment: KESTRUM_WINDOWS_CMAKE_ARGS (e.g. -DKESTRUM_INN_TEST_PORT=N), passed to the build.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/common.sh"
"$ROOT/scripts/install-deps.sh" windows inn
"$ROOT/scripts/build-windows.sh" i686 x86_64

fail() { echo "test-windows: $*" >&2; exit 1; }

# --- the executables as files ---------------------------------------------------------
# DLLs every Windows installation has; anything else (a MinGW runtime DLL) would have to
# ship beside the program. TLS adds Schannel's secur32 and the certificate chains' crypt32.
SYSTEM_DLLS="kernel32.dll user32.dll gdi32.dll comctl32.dll comdlg32.dll advapi32.dll shell32.dll
ole32.dll oleaut32.dll msvcrt.dll wsock32.dll ws2_32.dll uxtheme.dll shlwapi.dll version.dll
secur32.dll crypt32.dll"

check_exe() { # ARCH EXE SUBSYSTEM(2 gui, 3 console)
    objdump="$1-w64-mingw32-objdump"
    [ -f "$2" ] || fail "$2 was not built"
    headers=$("$objdump" -p "$2")
    echo "$headers" | grep -Eq "^Subsystem[[:space:]]+0000000$3[[:space:]]" ||
        fail "$2: wrong subsystem: $(echo "$headers" | grep '^Subsystem')"
    for dll in $(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'); do
        case " $(echo $SYSTEM_DLLS) " in
            *" $dll "*) ;;
            *) fail "$2 imports $dll, which is not part of Windows" ;;
        esac
    done
    echo "$1: $(basename "$2"): $(stat -c %s "$2") bytes, subsystem $3, imports only system DLLs"
}

for arch in i686 x86_64; do
    build="$ROOT/build-windows-$arch"
    check_exe $arch "$build/src/cli/kestrum-find.exe" 3
    gui=$build/src/kestrum/Kestrum.exe
    if [ -f "$gui" ]; then
        check_exe $arch "$gui" 2
    elif grep -q '^KESTRUM_WITH_WIN32_GUI:BOOL=ON' "$build/CMakeCache.txt"; then
        fail "$arch: Kestrum.exe was not built"
    fi
done
file -b "$ROOT/build-windows-i686/src/cli/kestrum-find.exe" | grep -q '^PE32 executable' ||
    fail "the i686 kestrum-find.exe is not PE32: $(file -b "$ROOT/build-windows-i686/src/cli/kestrum-find.exe")"

# --- the executables' resources: both carry a version and a manifest; Kestrum.exe's icon has
# the 16, 32, 48 and 256 pixel images, the largest PNG, the smallest drawn for its size ---------
VERSION=$(sed -n 's/^project(Kestrum VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
RES_DIR=$(mktemp -d)
for arch in i686 x86_64; do
    build="$ROOT/build-windows-$arch"
    for exe in "$build/src/cli/kestrum-find.exe" "$build/src/kestrum/Kestrum.exe"; do
        [ -f "$exe" ] || continue
        name=$(basename "$exe")
        # The version block's strings are UTF-16: without the zero bytes each key runs into its value.
        wrestool -x --raw --type=16 "$exe" | tr -d '\000' > "$RES_DIR/version"
        for pair in "OriginalFilename$name" "FileVersion$VERSION" "ProductVersion$VERSION" ProductNameKestrum; do
            grep -aq "$pair" "$RES_DIR/version" || fail "$arch: $name's version resource lacks $pair"
        done
        wrestool -x --raw --type=24 "$exe" > "$RES_DIR/manifest"
        grep -q 'requestedExecutionLevel level="asInvoker"' "$RES_DIR/manifest" && grep -q "version=\"$VERSION\.0\.0\"" "$RES_DIR/manifest" ||
            fail "$arch: $name has no manifest asking for no elevation, version $VERSION: $(cat "$RES_DIR/manifest")"
    done
    gui=$build/src/kestrum/Kestrum.exe
    [ -f "$gui" ] || continue
    wrestool -x --type=14 "$gui" > "$RES_DIR/group.ico"
    sizes=$(icotool -l "$RES_DIR/group.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\1 --bit-depth=32 .*/\1/p' | tr '\n' ' ')
    [ "$sizes" = "16 32 48 256 " ] || fail "$arch: Kestrum.exe's icon has the images $sizes(want 16 32 48 256, 32-bit)"
    # Each image resource: a PNG, or a bitmap header with its width at byte 4.
    small="" big="" png=""
    for n in 1 2 3 4; do
        wrestool -x --raw --type=3 --name=$n "$gui" > "$RES_DIR/image$n"
        if [ "$(od -An -tx1 -N4 "$RES_DIR/image$n" | tr -d ' ')" = 89504e47 ]; then png="$png$n"; continue; fi
        case $(od -An -tu4 -j4 -N4 "$RES_DIR/image$n" | tr -d ' ') in
            16) small=$n ;;
            32) big=$n ;;
        esac
    done
    [ "$png" = 4 ] || fail "$arch: Kestrum.exe's PNG images are '$png', not the 256 pixel one alone"
    # The colours of a bitmap image: after the 40-byte header, SIZE x SIZE pixels of 4 bytes.
    colours() { od -An -tx4 -v -w4 -j40 -N$(( $2 * $2 * 4 )) "$RES_DIR/image$1" | LC_ALL=C sort -u; }
    [ -n "$small" ] && [ -n "$big" ] || fail "$arch: Kestrum.exe's icon has no 16 and 32 pixel bitmaps"
    colours "$big" 32 > "$RES_DIR/palette"
    blended=$(colours "$small" 16 | LC_ALL=C comm -23 - "$RES_DIR/palette" | tr -d ' ' | tr '\n' ' ')
    [ -z "$blended" ] || fail "$arch: the 16 pixel icon blends colours the 32 pixel art has not ($blended): a reduction, not its own art"
    echo "$arch: versions and manifests in kestrum-find.exe and Kestrum.exe; the icon has 16, 32, 48 and 256 pixels"
done
rm -rf "$RES_DIR"

# --- the download: the ZIP holds the shipping build, the manual, a read-me and the licence
# (both text files with CR LF line ends) ---------------------------------------------------
ZIP_DIR=$(mktemp -d)
KESTRUM_DIST="$ZIP_DIR" sh "$ROOT/scripts/package.sh" zip >/dev/null
ZIP=$(ls "$ZIP_DIR"/Kestrum-*-windows.zip)
listing=$(cd "$ZIP_DIR" && cmake -E tar xf "$ZIP" && find "Kestrum-$VERSION" -type f | LC_ALL=C sort | tr '\n' ' ')
[ "$listing" = "Kestrum-$VERSION/Kestrum.exe Kestrum-$VERSION/Kestrum.html Kestrum-$VERSION/LICENSE.txt Kestrum-$VERSION/README.txt Kestrum-$VERSION/kestrum-find.exe " ] ||
    fail "the ZIP holds: $listing"
cmp -s "$ZIP_DIR/Kestrum-$VERSION/kestrum-find.exe" "$ROOT/build-windows-i686/src/cli/kestrum-find.exe" ||
    fail "the ZIP's kestrum-find.exe is not the i686 build"
cmp -s "$ZIP_DIR/Kestrum-$VERSION/Kestrum.html" "$ROOT/data/kestrum.html" || fail "the ZIP's manual differs from data/kestrum.html"
for text in README.txt LICENSE.txt; do
    [ "$(grep -c "$(printf '\r')\$" "$ZIP_DIR/Kestrum-$VERSION/$text")" = "$(wc -l < "$ZIP_DIR/Kestrum-$VERSION/$text")" ] ||
        fail "the ZIP's $text does not end every line in CR LF"
done
tr -d '\r' < "$ZIP_DIR/Kestrum-$VERSION/LICENSE.txt" | cmp -s - "$ROOT/LICENSE" || fail "the ZIP's LICENSE.txt is not LICENSE"
echo "ZIP: $(basename "$ZIP"), $(stat -c %s "$ZIP") bytes: $listing"
rm -rf "$ZIP_DIR"

# --- the 64-bit build under Wine ------------------------------------------------------
BUILD="$ROOT/build-windows-x86_64"
RUN_DIR=$(mktemp -d)
cleanup() {
    stop_wine_and_xvfb
    rm -rf "$RUN_DIR"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

started=$(date +%s)
make_wine_prefix "$BUILD/wineprefix"
echo "Wine prefix created in $(( $(date +%s) - started )) s"
start_xvfb "$RUN_DIR" 1280x1024x24

# One wineserver for the whole run (persistent), so each test process starts fast.
wineserver -p
started=$(date +%s)
wine "$BUILD/src/cli/kestrum-find.exe" --version >/dev/null
echo "first program start in the prefix: $(( $(date +%s) - started )) s"

# The installer: the shipping MSI as a file, its x86_64 twin installed, upgraded and removed
# in this prefix, before any test has run a program in it.
started=$(date +%s)
sh "$ROOT/tests/install/check-msi.sh" "$WINEPREFIX"
echo "installer checks: $(( $(date +%s) - started )) s"

# The INN fixture starts innd as root (innd itself runs as user news).
cd "$BUILD"
$SUDO_ENV ctest --output-on-failure --timeout 600 "$@"
