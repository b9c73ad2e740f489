#!/bin/sh
# Checks Kestrum's Windows installer. The shipping MSI (from build-windows-i686, which cannot
# run here) as a file: its files, the per-user settings, the Start-menu shortcut, the upgrade
# rows. Its x86_64 twin, made from the same template, under Wine: a quiet install into the
# user's programs folder, the installed programs start, one entry in the list of installed
# programs, a rebuild and a newer version replace it in place, an older one is refused, and a
# quiet uninstall leaves nothing behind.
# Usage: tests/install/check-msi.sh WINEPREFIX
#   WINEPREFIX: a fresh 64-bit prefix (scripts/common.sh's make_wine_prefix) whose wineserver
#   is running; DISPLAY: an X server for the program's window (scripts/test-windows.sh).
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WINEPREFIX=$1
WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX WINEDEBUG
VERSION=$(sed -n 's/^project(Kestrum VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
NEWER=$(echo "$VERSION" | awk -F. '{ printf "%d.%d.%d\n", $1, $2, $3 + 1 }')
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

fail() { echo "check-msi: $*" >&2; exit 1; }
table() { msiinfo export "$1" "$2" | tr -d '\r' | tail -n +4; } # the rows, without the three header lines
property() { table "$1" Property | awk -F'\t' -v name="$2" '$1 == name { print $2 }'; }
# Wine's programs keep helper processes that inherit their output: read it from files only.
wine_list() { wine uninstaller --list > "$WORK/list" 2>/dev/null; tr -d '\r' < "$WORK/list" | grep '|||Kestrum' || true; }

# ---- The packages: the shipping one, its x86_64 twin, a rebuild of the same version and a
# newer version with a changed manual (to see the upgrade's files arrive).
sh "$ROOT/scripts/make-msi.sh" i686 "$WORK/ship.msi"
sh "$ROOT/scripts/make-msi.sh" x86_64 "$WORK/v1.msi"
sh "$ROOT/scripts/make-msi.sh" x86_64 "$WORK/v1-rebuilt.msi"
{ cat "$ROOT/data/kestrum.html"; echo "<!-- $NEWER -->"; } > "$WORK/manual-newer.html"
KESTRUM_MSI_MANUAL="$WORK/manual-newer.html" sh "$ROOT/scripts/make-msi.sh" x86_64 "$WORK/v2.msi" "$NEWER"
echo "MSI: Kestrum-$VERSION.msi (i686) $(stat -c %s "$WORK/ship.msi") bytes, x86_64 twin $(stat -c %s "$WORK/v1.msi") bytes"

# ---- The shipping MSI as a file.
SHIP=$WORK/ship.msi
suminfo=$(msiinfo suminfo "$SHIP")
echo "$suminfo" | grep -qx 'Template: Intel;1033' || fail "the shipping MSI is not a 32-bit package: $(echo "$suminfo" | grep Template)"
# Word count bit 8: no elevated rights needed, so no administrator prompt.
words=$(echo "$suminfo" | sed -n 's/^Source: \([0-9]*\).*/\1/p')
[ $(( words & 8 )) = 8 ] || fail "the shipping MSI asks for elevated rights (word count $words)"
# Per-user: ALLUSERS unset (1 would install for all users, 2 lets Windows choose).
for name in ALLUSERS MSIINSTALLPERUSER; do
    [ -z "$(property "$SHIP" $name)" ] || fail "the shipping MSI sets $name=$(property "$SHIP" $name)"
done
[ "$(property "$SHIP" ProductVersion)" = "$VERSION" ] || fail "the shipping MSI is version $(property "$SHIP" ProductVersion), not $VERSION"
[ "$(property "$SHIP" ProductName)" = Kestrum ] || fail "the shipping MSI is named $(property "$SHIP" ProductName)"

# Where each file goes: its component's folder, followed up the Directory table.
table "$SHIP" Directory > "$WORK/dirs"
folder() { # DIRECTORY-ID -> its path of names from a system folder, e.g. LocalAppDataFolder\Programs\Kestrum
    awk -F'\t' -v id="$1" '
        { parent[$1] = $2; name[$1] = $3; sub(/^.*\|/, "", name[$1]) }
        END { path = ""; while (id in parent && name[id] != "." && name[id] != "SourceDir") {
                  path = name[id] (path == "" ? "" : "\\" path); id = parent[id] }
              print id "\\" path }' "$WORK/dirs"
}
table "$SHIP" File | awk -F'\t' '{ print $2 "\t" $3 }' | LC_ALL=C sort > "$WORK/files"
[ "$(cut -f2 "$WORK/files" | sed 's/^.*|//' | LC_ALL=C sort | tr '\n' ' ')" = "Kestrum.exe Kestrum.html LICENSE.txt kestrum-find.exe " ] ||
    fail "the shipping MSI holds: $(cut -f2 "$WORK/files" | tr '\n' ' ')"
for component in $(cut -f1 "$WORK/files" | sort -u); do
    dir=$(table "$SHIP" Component | awk -F'\t' -v c="$component" '$1 == c { print $3 }')
    [ "$(folder "$dir")" = 'LocalAppDataFolder\Programs\Kestrum' ] ||
        fail "the shipping MSI installs component $component into $(folder "$dir"), not the user's programs folder"
    attributes=$(table "$SHIP" Component | awk -F'\t' -v c="$component" '$1 == c { print $4 }')
    [ $(( attributes & 256 )) = 0 ] || fail "the shipping MSI's component $component is marked 64-bit"
done
# The payload is the i686 build, the manual and the licence with CR LF line ends.
mkdir "$WORK/extracted"
msiextract -C "$WORK/extracted" "$SHIP" > /dev/null
files="$WORK/extracted/Programs/Kestrum"
cmp -s "$files/Kestrum.exe" "$ROOT/build-windows-i686/src/kestrum/Kestrum.exe" || fail "the shipping MSI's Kestrum.exe is not the i686 build"
cmp -s "$files/kestrum-find.exe" "$ROOT/build-windows-i686/src/cli/kestrum-find.exe" || fail "the shipping MSI's kestrum-find.exe is not the i686 build"
cmp -s "$files/Kestrum.html" "$ROOT/data/kestrum.html" || fail "the shipping MSI's Kestrum.html is not data/kestrum.html"
sed 's/$/\r/' "$ROOT/LICENSE" | cmp -s - "$files/LICENSE.txt" || fail "the shipping MSI's LICENSE.txt is not LICENSE with CR LF"

# One Start-menu shortcut, to the installed Kestrum.exe.
table "$SHIP" Shortcut > "$WORK/shortcuts"
[ "$(wc -l < "$WORK/shortcuts")" = 1 ] || fail "the shipping MSI has $(wc -l < "$WORK/shortcuts") shortcuts"
IFS='	' read -r _ shortcut_dir shortcut_name _ shortcut_target _ < "$WORK/shortcuts"
exe_dir=$(table "$SHIP" Component | awk -F'\t' -v c="$(awk -F'\t' '$2 ~ /Kestrum\.exe$/ { print $1 }' "$WORK/files")" '$1 == c { print $3 }')
[ "$shortcut_dir" = ProgramMenuFolder ] && [ "$shortcut_name" = Kestrum ] && [ "$shortcut_target" = "[$exe_dir]Kestrum.exe" ] ||
    fail "the shipping MSI's shortcut is '$shortcut_name' in $shortcut_dir to $shortcut_target"

# Upgrades: every older version is removed first; a newer one installed is only detected (the
# downgrade is refused); the fixed UpgradeCode ties the builds together, each its own ProductCode.
upgrade_code=$(property "$SHIP" UpgradeCode | tr 'a-f' 'A-F')
table "$SHIP" Upgrade > "$WORK/upgrade"
awk -F'\t' -v code="$upgrade_code" -v v="$VERSION" '$1 == code && $2 == "" && $3 == v && int($5 / 2) % 2 == 0' "$WORK/upgrade" | grep -q . ||
    fail "the shipping MSI does not remove older versions: $(cat "$WORK/upgrade")"
awk -F'\t' -v code="$upgrade_code" -v v="$VERSION" '$1 == code && $2 == v && $3 == "" && int($5 / 2) % 2 == 1' "$WORK/upgrade" | grep -q . ||
    fail "the shipping MSI does not detect newer versions: $(cat "$WORK/upgrade")"
table "$SHIP" InstallExecuteSequence | grep -q '^RemoveExistingProducts	' || fail "the shipping MSI never removes the older product"
for msi in v1 v1-rebuilt v2; do
    [ "$(property "$WORK/$msi.msi" UpgradeCode | tr 'a-f' 'A-F')" = "$upgrade_code" ] || fail "$msi.msi has another UpgradeCode"
done
[ "$(for msi in ship v1 v1-rebuilt v2; do property "$WORK/$msi.msi" ProductCode; done | sort -u | wc -l)" = 4 ] ||
    fail "two builds share a ProductCode"
msiinfo suminfo "$WORK/v1.msi" | grep -qx 'Template: x64;1033' || fail "the x86_64 twin is not a 64-bit package"
echo "MSI file checks passed: per-user, 4 files into LocalAppDataFolder\\Programs\\Kestrum, 1 shortcut, upgrade rows"

# ---- The x86_64 twin under Wine.
DRIVE_C=$WINEPREFIX/drive_c
PROFILE=$(ls -d "$DRIVE_C"/users/*/AppData/Local | grep -v '/users/Public/' | head -1)
PROFILE=${PROFILE%/AppData/Local}
PROGRAMS=$PROFILE/AppData/Local/Programs/Kestrum
SHORTCUT="$PROFILE/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Kestrum.lnk"
find "$DRIVE_C" | LC_ALL=C sort > "$WORK/before"

installs() { # MSI EXPECTED-PRODUCT-CODE: installed quietly, the only Kestrum in the list
    wine msiexec /i "$1" /qn > /dev/null 2>&1 || fail "msiexec /i $(basename "$1") failed ($?)"
    entries=$(wine_list)
    [ "$entries" = "$2|||Kestrum" ] || fail "after $(basename "$1") the installed programs list: ${entries:-no Kestrum}"
}
started=$(date +%s)
installs "$WORK/v1.msi" "$(property "$WORK/v1.msi" ProductCode)"
for file in Kestrum.exe kestrum-find.exe Kestrum.html LICENSE.txt; do
    [ -f "$PROGRAMS/$file" ] || fail "the install put no $file into $PROGRAMS"
done
cmp -s "$PROGRAMS/Kestrum.exe" "$ROOT/build-windows-x86_64/src/kestrum/Kestrum.exe" || fail "the installed Kestrum.exe is not the x86_64 build"
[ -f "$SHORTCUT" ] || fail "the install made no Start-menu shortcut $SHORTCUT"
echo "installed $VERSION in $(( $(date +%s) - started )) s: $(ls "$PROGRAMS" | tr '\n' ' ')and the Start-menu shortcut"

# The installed programs run: the tool says its version, the program shows its window (and
# Escape ends it, as Close does).
wine "$PROGRAMS/kestrum-find.exe" --version > "$WORK/version" 2>&1 || fail "the installed kestrum-find.exe --version failed"
grep -q "$VERSION" "$WORK/version" || fail "the installed kestrum-find.exe says: $(cat "$WORK/version")"
wine "$PROGRAMS/Kestrum.exe" > /dev/null 2>&1 &
program=$!
window=""
for _ in $(seq 60); do
    window=$(xdotool search --name '^Kestrum$' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || { kill "$program" 2>/dev/null; fail "the installed Kestrum.exe showed no window"; }
xdotool windowfocus --sync "$window" key Escape
for _ in $(seq 40); do kill -0 "$program" 2>/dev/null || break; sleep 0.25; done
if kill -0 "$program" 2>/dev/null; then kill "$program"; fail "the installed Kestrum.exe did not end on Escape"; fi
echo "the installed Kestrum.exe showed its window; kestrum-find.exe --version: $(head -1 "$WORK/version" | tr -d '\r')"

# A rebuild of the same version and a newer version each replace what is there.
installs "$WORK/v1-rebuilt.msi" "$(property "$WORK/v1-rebuilt.msi" ProductCode)"
installs "$WORK/v2.msi" "$(property "$WORK/v2.msi" ProductCode)"
cmp -s "$PROGRAMS/Kestrum.html" "$WORK/manual-newer.html" || fail "the upgrade to $NEWER left the old Kestrum.html"
[ "$(ls "$PROGRAMS" | wc -l)" = 4 ] || fail "after the upgrade $PROGRAMS holds: $(ls "$PROGRAMS" | tr '\n' ' ')"
if wine msiexec /i "$WORK/v1.msi" /qn > /dev/null 2>&1; then fail "msiexec installed $VERSION over $NEWER"; fi
[ "$(wine_list)" = "$(property "$WORK/v2.msi" ProductCode)|||Kestrum" ] || fail "the refused downgrade changed the list: $(wine_list)"
echo "upgrade in place: $VERSION, its rebuild, then $NEWER, one entry each time; $VERSION over $NEWER refused"

# The list's entry removes it: its uninstall command names the product, and so does the quiet
# removal. Then nothing is left: no file, no shortcut, no list entry, no registry key.
product=$(property "$WORK/v2.msi" ProductCode)
for root in HKCU HKLM; do
    wine reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product" /v UninstallString \
        > "$WORK/uninstall" 2>/dev/null && break
done
tr -d '\r' < "$WORK/uninstall" | grep -iq "msiexec.exe /X$product\$" ||
    fail "the list's entry does not uninstall $product: $(cat "$WORK/uninstall")"
wine msiexec /x "$product" /qn > /dev/null 2>&1 || fail "msiexec /x $product failed ($?)"
[ -z "$(wine_list)" ] || fail "after the uninstall the list still has: $(wine_list)"
[ ! -e "$PROGRAMS" ] || fail "the uninstall left $PROGRAMS: $(ls "$PROGRAMS" | tr '\n' ' ')"
[ ! -e "$SHORTCUT" ] || fail "the uninstall left the shortcut"
if wine reg query 'HKCU\Software\Kestrum' > /dev/null 2>&1; then fail "the uninstall left HKCU\\Software\\Kestrum"; fi
# Windows Installer's own cache folders stay, empty, as on every Windows.
find "$DRIVE_C" | LC_ALL=C sort > "$WORK/after"
left=$(LC_ALL=C comm -13 "$WORK/before" "$WORK/after" | while read -r path; do
    case "$path" in
        "$DRIVE_C/windows/Installer" | "$PROFILE/AppData/Roaming/Microsoft/Installer")
            [ -z "$(ls -A "$path")" ] && continue ;;
    esac
    echo "${path#"$DRIVE_C"/}"
done)
[ -z "$left" ] || fail "the uninstall left: $left"
echo "uninstalled: no files, no shortcut, no list entry, no registry key left"
