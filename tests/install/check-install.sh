#!/bin/sh
# Installs a build into a temporary prefix, stripped, and checks every file it puts there:
# exactly the expected files, the menu entry and AppStream file through their validators,
# the manual pages through groff's and man's warnings, the icon sizes, the manual's sections,
# and that the manual page and the bash completion know every option kestrum-find has.
# Usage: check-install.sh BUILD_DIR
set -eu

BUILD=$1
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

cmake --install "$BUILD" --prefix "$PREFIX" --strip >/dev/null
cd "$PREFIX"

# ---- Every installed file, and nothing else.
expected="bin/kestrum
bin/kestrum-find
share/applications/org.kestrum.Kestrum.desktop
share/bash-completion/completions/kestrum-find"
for size in 128 16 24 256 32 48 64; do
    expected="$expected
share/icons/hicolor/${size}x${size}/apps/kestrum.png"
done
expected="$expected
share/icons/hicolor/scalable/apps/kestrum.svg
share/kestrum/kestrum.html
share/man/man1/kestrum-find.1.gz
share/man/man1/kestrum.1.gz
share/metainfo/org.kestrum.Kestrum.metainfo.xml"
actual=$(find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$expected" ]; then
    fail "the installed files differ from the expected ones:"
    printf '%s\n' "$expected" > "$PREFIX.expected"
    printf '%s\n' "$actual" | diff "$PREFIX.expected" - >&2 || true
    rm -f "$PREFIX.expected"
fi

# ---- The programs: stripped, and they run.
for program in bin/kestrum bin/kestrum-find; do
    [ -x "$program" ] || fail "$program is not executable"
    readelf -S "$program" | grep -q '\.symtab' && fail "$program is not stripped"
done
[ "$(bin/kestrum-find --version)" = "kestrum-find 1.0" ] || fail "kestrum-find --version"

# ---- Menu entry and AppStream description.
desktop=share/applications/org.kestrum.Kestrum.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
grep -qx 'Exec=kestrum' "$desktop" || fail "$desktop does not start bin/kestrum"
grep -qx 'Icon=kestrum' "$desktop" || fail "$desktop does not name the installed icon"
metainfo=share/metainfo/org.kestrum.Kestrum.metainfo.xml
appstreamcli validate --no-net "$metainfo" >&2 || fail "appstreamcli validate $metainfo"
grep -q '<launchable type="desktop-id">org.kestrum.Kestrum.desktop</launchable>' "$metainfo" ||
    fail "$metainfo does not launch the installed desktop entry"

# ---- Icons: each PNG has the size its folder says; the SVG is an SVG.
for png in share/icons/hicolor/*x*/apps/kestrum.png; do
    size=${png#share/icons/hicolor/}; size=${size%%x*}
    # PNG: 8-byte signature, IHDR's length and type, then width and height, big-endian.
    set -- $(od -An -tu1 -j16 -N8 "$png")
    width=$(( ($1 << 24) + ($2 << 16) + ($3 << 8) + $4 ))
    height=$(( ($5 << 24) + ($6 << 16) + ($7 << 8) + $8 ))
    [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$png is ${width}x${height}, not ${size}x${size}"
done
grep -q '<svg[^>]*viewBox="0 0 32 32"' share/icons/hicolor/scalable/apps/kestrum.svg ||
    fail "the scalable icon is not the 32-unit drawing"

# ---- Manual pages: no warnings from groff or man, and every section a page should have.
for page in share/man/man1/*.1.gz; do
    warnings=$(gzip -dc "$page" | groff -man -ww -z 2>&1)
    [ -z "$warnings" ] || fail "groff warns about $page: $warnings"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$PREFIX.err") ||
        fail "man -l $page failed"
    [ -s "$PREFIX.err" ] && fail "man warns about $page: $(cat "$PREFIX.err")"
    rm -f "$PREFIX.err"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES "SEE ALSO"; do
        printf '%s\n' "$text" | grep -qx "$section" || fail "$page has no section $section"
    done
done

# ---- Every option of kestrum-find is in its manual page and its completion.
options=$(bin/kestrum-find --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "kestrum-find --help names no options"
page_text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l share/man/man1/kestrum-find.1.gz 2>/dev/null)
completion=share/bash-completion/completions/kestrum-find
for option in $options; do
    printf '%s\n' "$page_text" | grep -q -- "$option" || fail "kestrum-find(1) does not describe $option"
    grep -q -- "$option\\b" "$completion" || fail "the bash completion does not offer $option"
done

# ---- The bash completion completes options and their values.
completes() { # WORDS... -> what the completion offers for the last word
    bash -c '
        . /usr/share/bash-completion/bash_completion
        . "$0"
        COMP_WORDS=("$@"); COMP_CWORD=$(( $# - 1 ))
        COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        _kestrum_find kestrum-find "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
        printf "%s\n" "${COMPREPLY[@]}"' "$completion" "$@" | LC_ALL=C sort | tr '\n' ' '
}
[ "$(completes kestrum-find --for)" = "--format " ] || fail "completion of --for: '$(completes kestrum-find --for)'"
[ "$(completes kestrum-find --format '')" = "csv json table tsv " ] ||
    fail "completion of --format's value: '$(completes kestrum-find --format '')'"
[ "$(completes kestrum-find --sort n)" = "name " ] || fail "completion of --sort's value"

# ---- The manual that F1 opens: one section per help context, and what it must explain.
manual=share/kestrum/kestrum.html
for id in context-20066 context-20081 context-20082 context-20064; do
    grep -q "id=\"$id\"" "$manual" || fail "$manual has no section $id"
done
for topic in 'LIST COUNTS' 'kestrum.INI' '<code>\*</code>' '<code>?</code>' '<code>\[…\]</code>'; do
    grep -q -- "$topic" "$manual" || fail "$manual does not explain $topic"
done

[ $status = 0 ] && echo "check-install: every installed file checks out"
exit $status
