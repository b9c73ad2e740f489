#!/bin/sh
# Renders the icon theme's PNGs in data/icons/hicolor: the 16- and 32-pixel ones from the
# program's own pixel art (src/kestrum/Resources.cpp), pixel for pixel, the others from the SVG
# drawings beside them. Run after changing a drawing and commit the results; the build only
# installs them, and the Windows build takes the 48- and 256-pixel ones into Kestrum.ico.
# Needs rsvg-convert (librsvg2-bin) and python3.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
ICONS=$ROOT/data/icons
command -v rsvg-convert >/dev/null || { echo "render-icons: rsvg-convert missing (apt install librsvg2-bin)" >&2; exit 1; }

render() { # SIZE DRAWING
    mkdir -p "$ICONS/hicolor/$1x$1/apps"
    rsvg-convert -w "$1" -h "$1" "$ICONS/$2" -o "$ICONS/hicolor/$1x$1/apps/kestrum.png"
}
# 24 and 48 pixels have drawings on their own grids; the large ones share the 32-unit drawing.
render 24 kestrum-24.svg
render 48 kestrum-48.svg
for size in 64 128 256; do render "$size" kestrum.svg; done

for size in 16 32; do
    mkdir -p "$ICONS/hicolor/${size}x${size}/apps"
    python3 - "$ROOT/src/kestrum/Resources.cpp" "$size" "$ICONS/hicolor/${size}x${size}/apps/kestrum.png" <<'PY'
import re, struct, sys, zlib
source, size = open(sys.argv[1]).read(), int(sys.argv[2])
rows = re.findall(r'^    "([^"]{%d})",$' % size, source, re.M)
colours = {m[0]: int(m[1], 16) for m in re.findall(r"case '(.)': return 0x([0-9A-Fa-f]{8});", source)}
assert len(rows) == size, "the icon's %d rows of %d-pixel art were not found" % (size, size)
def rgba(ch):
    argb = colours.get(ch, 0)
    return bytes(((argb >> 16) & 255, (argb >> 8) & 255, argb & 255, argb >> 24))
raw = b"".join(b"\0" + b"".join(rgba(ch) for ch in row) for row in rows)
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
with open(sys.argv[3], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
              + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
PY
done
echo "render-icons: $(ls "$ICONS"/hicolor/*/apps/kestrum.png | wc -l) sizes in $ICONS/hicolor"
