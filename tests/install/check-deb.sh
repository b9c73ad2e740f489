#!/bin/sh
# Makes the Debian package from a build with CPack, checks it with lintian (no errors), installs
# it with apt as a user would (apt install ./kestrum_*.deb), uses what it installed, and removes
# it again, leaving nothing behind. It changes the system, so it runs only as root on a CI
# machine (CI=true) or when KESTRUM_TEST_DEB=1 asks for it; otherwise it reports a skip (77).
# Usage: check-deb.sh BUILD_DIR
set -eu

BUILD=$1
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
if [ "$(id -u)" -ne 0 ] || { [ "${CI:-}" != true ] && [ "${KESTRUM_TEST_DEB:-}" != 1 ]; }; then
    echo "check-deb: installs a package system-wide: only as root with CI=true or KESTRUM_TEST_DEB=1"
    exit 77
fi
if dpkg-query -W -f='${Status}' kestrum 2>/dev/null | grep -q installed; then
    echo "check-deb: a kestrum package is installed already; leaving it alone"
    exit 77
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK" >"$WORK/cpack.log" 2>&1 || {
    cat "$WORK/cpack.log" >&2
    exit 1
}
set -- "$WORK"/kestrum_*.deb
[ -f "$1" ] || { echo "FAIL: no kestrum_*.deb made" >&2; exit 1; }
deb=$1
echo "check-deb: made $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "check-deb: Depends: $depends"
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
    printf '%s\n' "$depends" | grep -q "\\b$library\\b" || fail "the package does not depend on $library"
done
dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '^\./usr/' | grep -v '^\./$' && fail "files outside /usr"

# Debian's own checks of the package: an error fails, warnings and notes only show here.
command -v lintian >/dev/null || { echo "FAIL: no lintian (scripts/install-deps.sh package)" >&2; exit 1; }
lintian_status=0
lintian --fail-on error "$deb" >"$WORK/lintian.log" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$WORK/lintian.log" >"$WORK/lintian.tags" || true
if [ -s "$WORK/lintian.tags" ]; then
    sed 's/^/check-deb: lintian: /' "$WORK/lintian.tags"
else
    echo "check-deb: lintian: no errors, no warnings"
fi
[ $lintian_status = 0 ] || fail "lintian reports errors (exit status $lintian_status)"

# What lintian leaves unchecked in the documents: the changelog's newest entry is this
# version, and the copyright file holds LICENSE's copyright line and licence text.
dpkg-deb -x "$deb" "$WORK/root"
doc=$WORK/root/usr/share/doc/kestrum
version=$(dpkg-deb -f "$deb" Version)
changelog_version=$(gzip -dc "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version)
[ "$changelog_version" = "$version" ] ||
    fail "the changelog's newest entry is $changelog_version, the package $version"
licence=$(sed -n '/^License: Expat$/,$ { /^ /p }' "$doc/copyright" | sed 's/^ //; s/^\.$//')
[ "$licence" = "$(sed '1,/^Copyright (c) /d' "$ROOT/LICENSE" | sed '1{/^$/d}')" ] ||
    fail "the copyright file's licence text is not LICENSE's"
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$ROOT/LICENSE")" "$doc/copyright" ||
    fail "the copyright file's Copyright field is not LICENSE's copyright line"

# As a user installs a downloaded package: apt resolves the dependencies.
(cd "$WORK" && DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q \
    --no-install-recommends "./$(basename "$deb")") >"$WORK/apt.log" 2>&1 || {
    cat "$WORK/apt.log" >&2
    exit 1
}
installed=$(dpkg -L kestrum | while read -r path; do [ -f "$path" ] && echo "$path"; done)
echo "check-deb: installed files:"
printf '  %s\n' $installed

[ "$(kestrum-find --version)" = "kestrum-find 1.0" ] || fail "kestrum-find --version"
[ -x /usr/bin/kestrum ] || fail "/usr/bin/kestrum missing"
for page in kestrum kestrum-find; do
    man -l "/usr/share/man/man1/$page.1.gz" >/dev/null 2>&1 || fail "man -l $page.1.gz"
    [ "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz" ] || fail "man $page does not find its page"
done
desktop-file-validate /usr/share/applications/org.kestrum.Kestrum.desktop || fail "the installed desktop entry"
[ -f /usr/share/kestrum/kestrum.html ] || fail "the manual is not installed"

DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 remove --purge -y -q kestrum \
    >"$WORK/remove.log" 2>&1 || { cat "$WORK/remove.log" >&2; fail "apt-get remove"; }
dpkg-query -W -f='${Status}' kestrum 2>/dev/null | grep -q "install ok" && fail "still installed"
for path in $installed; do
    [ -e "$path" ] && fail "$path is left after removing the package"
done
[ -d /usr/share/kestrum ] && fail "/usr/share/kestrum is left after removing the package"

[ $status = 0 ] && echo "check-deb: installed, used and removed cleanly"
exit $status
