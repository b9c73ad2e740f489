#!/bin/sh
# Renders the icon theme's PNGs in data/icons/hicolor from the SVG drawings beside them, and
# the 32-pixel one from the program's own 32 x 32 icon (src/kestrum/Resources.cpp), pixel for
# pixel. Run after changing a drawing and commit the results; the build only installs them.
# Needs rsvg-convert (librsvg2-bin) and python3.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
ICONS=$ROOT/data/icons
command -v rsvg-convert >/dev/null || { echo "render-icons: rsvg-convert missing (apt install librsvg2-bin)" >&2; exit 1; }

render() { # SIZE DRAWING
    mkdir -p "$ICONS/hicolor/$1x$1/apps"
    rsvg-convert -w "$1" -h "$1" "$ICONS/$2" -o "$ICONS/hicolor/$1x$1/apps/kestrum.png"
}
# Each small size has a drawing on its own grid; the large ones share the 32-unit drawing.
render 16 kestrum-16.svg
render 24 kestrum-24.svg
for size in 48 64 128 256; do render "$size" kestrum.svg; done

mkdir -p "$ICONS/hicolor/32x32/apps"
python3 - "$ROOT/src/kestrum/Resources.cpp" "$ICONS/hicolor/32x32/apps/kestrum.png" <<'PY'
import re, struct, sys, zlib
source = open(sys.argv[1]).read()
rows = re.findall(r'^    "([^"]{32})",$', source, re.M)
colours = {m[0]: int(m[1], 16) for m in re.findall(r"case '(.)': return 0x([0-9A-Fa-f]{8});", source)}
assert len(rows) == 32, "the icon's 32 rows of art were not found"
def rgba(ch):
    argb = colours.get(ch, 0)
    return bytes(((argb >> 16) & 255, (argb >> 8) & 255, argb & 255, argb >> 24))
raw = b"".join(b"\0" + b"".join(rgba(ch) for ch in row) for row in rows)
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
with open(sys.argv[2], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 32, 32, 8, 6, 0, 0, 0))
              + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
PY
echo "render-icons: $(ls "$ICONS"/hicolor/*/apps/kestrum.png | wc -l) sizes in $ICONS/hicolor"
