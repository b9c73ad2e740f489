#!/bin/sh
# Installs with apt what building, running and testing Kestrum need, skipping what is
# already there. Usage: scripts/install-deps.sh [build] [inn] [leafnode] [cyrus] [qt]
# [gui-tools] [package] [windows-build] [msi] [windows] [fuzz] [fuzz-coverage] [secrets];
# leafnode: what the unpacked leafnode of scripts/leafnode-server.sh runs with (socat,
# unshare, Python for its upstream); cyrus: what scripts/cyrus-server.sh runs the Cyrus news
# server with (its own packages only fetched, see below); package: what making the .deb,
# checking it (lintian) and checking the installed files need; windows-build: the MinGW-w64
# compilers; msi: wixl, which makes the Windows installer, and msitools to read one; windows:
# those plus Wine, Xvfb, xdotool (the installed program's window) and icoutils (reading the
# executables' resources) for the Windows tests; fuzz: clang with libFuzzer and the
# sanitizers' run-time; fuzz-coverage: that and LLVM's coverage tools (llvm-cov); secrets: a
# Secret Service (gnome-keyring on a private session bus) for the secret store's tests.
set -eu

want_build=0; want_inn=0; want_leafnode=0; want_cyrus=0; want_qt=0; want_gui=0; want_package=0; want_winbuild=0; want_msi=0; want_wine=0; want_fuzz=0; want_cov=0; want_secrets=0
[ $# -eq 0 ] && set -- build inn qt
for a in "$@"; do
    case "$a" in
        build) want_build=1 ;;
        inn) want_inn=1 ;;
        leafnode) want_leafnode=1 ;;
        cyrus) want_cyrus=1 ;;
        qt) want_qt=1 ;;
        gui-tools) want_gui=1 ;;
        package) want_package=1 ;;
        windows-build) want_winbuild=1 ;;
        msi) want_msi=1 ;;
        windows) want_winbuild=1; want_msi=1; want_wine=1 ;;
        fuzz) want_fuzz=1 ;;
        fuzz-coverage) want_fuzz=1; want_cov=1 ;;
        secrets) want_secrets=1 ;;
        *) echo "install-deps: unknown part '$a'" >&2; exit 2 ;;
    esac
done

ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/common.sh"

missing=""
need() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed" || missing="$missing $1"; }
# The same for a whole list in one query (each query takes tens of milliseconds).
need_all() {
    have=" $(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "$@" 2>/dev/null |
        awk '$2 == "installed" { printf "%s ", $1 }')"
    for p in "$@"; do
        case "$have" in *" $p "*) ;; *) missing="$missing $p" ;; esac
    done
}

# libsecret: the desktop program's secret store on Linux.
[ $want_build = 1 ] && for p in g++ cmake make pkg-config libgtest-dev libssl-dev libsecret-1-dev; do need $p; done
# xdg-utils: the desktop program opens news: links (and the manual) through xdg-mime and xdg-open.
[ $want_qt = 1 ] && for p in qt6-base-dev libgl-dev fonts-dejavu-core xdg-utils; do need $p; done
[ $want_gui = 1 ] && for p in xvfb xdotool imagemagick; do need $p; done
# The INN tests make their own CA and certificates with openssl.
[ $want_inn = 1 ] && need openssl
# leafnode itself is only downloaded and unpacked: as a package it would replace INN.
[ $want_leafnode = 1 ] && for p in socat python3 util-linux; do need $p; done
# Cyrus: the libraries its unpacked programs link (a Debian 12 without a Cyrus lacks at least
# libical3, libwrap0 and libxapian30), the SASL plugins its logins go through, a C compiler
# for scripts/cyrus-describe.c and libeatmydata (the test instance skips syncing to disk).
[ $want_cyrus = 1 ] && need_all libical3 libwrap0 libxapian30 libicu72 libjansson4 libpq5 \
    libsqlite3-0 libxml2 libpcre3 libkrb5-3 libcom-err2 libssl3 zlib1g libsasl2-2 \
    libsasl2-modules libsasl2-modules-db libdb5.3 gcc libc6-dev libeatmydata1
[ $want_package = 1 ] && for p in dpkg-dev binutils desktop-file-utils appstream man-db groff-base \
    bash-completion lintian; do need $p; done
# The -posix compilers (std::mutex, std::thread); GoogleTest's sources are built for Windows;
# g++ and libpng for the build tool that writes the program's .ico from its images.
[ $want_winbuild = 1 ] && for p in cmake make libgtest-dev g++-mingw-w64-i686-posix \
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 g++ libpng-dev; do need $p; done
[ $want_msi = 1 ] && for p in wixl msitools; do need $p; done
# NOTE: 64-bit Wine only: wine32 and the i386 architecture break /usr/bin/wine here.
# Wine's Schannel is GnuTLS, loaded at run time (libgnutls30 is only a recommends of libwine).
[ $want_wine = 1 ] && for p in wine wine64 fonts-wine libgnutls30 xvfb xdotool file icoutils; do need $p; done
[ $want_secrets = 1 ] && for p in gnome-keyring dbus-daemon dbus-bin; do need $p; done
# clang 16: clang 14, Debian's default, cannot compile libstdc++ 12's ranges (ResultWriter.cpp).
[ $want_fuzz = 1 ] && for p in clang-16 libclang-rt-16-dev cmake ninja-build; do need $p; done
[ $want_cov = 1 ] && need llvm-16
inn_missing=0
if [ $want_inn = 1 ]; then
    dpkg-query -W -f='${Status}' inn2 2>/dev/null | grep -q "install ok installed" || inn_missing=1
fi

# Cyrus's news server conflicts with inn2 (both are news servers), so its packages are never
# installed: their .debs wait in apt's own cache, and cyrus-server.sh unpacks them into each
# instance. A cached file counts only with the checksum apt's lists give it.
CYRUS_PACKAGES="cyrus-common cyrus-imapd cyrus-nntpd sasl2-bin"
ARCHIVES=/var/cache/apt/archives
cyrus_debs_cached() {
    # shellcheck disable=SC2086
    uris=$(apt-get download --print-uris $CYRUS_PACKAGES 2>/dev/null) && [ -n "$uris" ] || return 1
    printf '%s\n' "$uris" | awk -v dir="$ARCHIVES" '{ sub(/^SHA256:/, "", $4); print $4 "  " dir "/" $2 }' |
        sha256sum --check --status --strict 2>/dev/null
}
cyrus_missing=0
if [ $want_cyrus = 1 ] && ! cyrus_debs_cached; then cyrus_missing=1; fi

if [ -n "$missing" ] || [ $inn_missing = 1 ] || [ $cyrus_missing = 1 ]; then
    $APT update -q >/dev/null
fi
if [ -n "$missing" ]; then
    # shellcheck disable=SC2086
    $APT install -y -q --no-install-recommends $missing
fi

if [ $inn_missing = 1 ]; then
    # innd's post-install step needs a domain when the host name has none; inn.conf comes
    # with inn2-inews, so install that first and give it one.
    $APT install -y -q --no-install-recommends inn2-inews
    if ! grep -q '^domain:' /etc/news/inn.conf; then
        echo 'domain: localdomain' | $SUDO tee -a /etc/news/inn.conf >/dev/null
    fi
    # Keep the package from starting a system-wide server; our tests start their own.
    if [ ! -e /usr/sbin/policy-rc.d ]; then
        printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
        $SUDO chmod +x /usr/sbin/policy-rc.d
    fi
    $APT install -y -q --no-install-recommends inn2
fi

if [ $cyrus_missing = 1 ]; then
    # apt-get download writes to the current folder; one that user _apt may write keeps apt
    # from warning that it downloads outside its sandbox.
    tmp=$(mktemp -d)
    trap '$SUDO rm -rf "$tmp"' EXIT
    chmod 755 "$tmp"
    if id _apt >/dev/null 2>&1; then $SUDO chown _apt "$tmp"; fi
    # shellcheck disable=SC2086
    (cd "$tmp" && $SUDO apt-get -q download $CYRUS_PACKAGES)
    $SUDO mv "$tmp"/*.deb "$ARCHIVES/"
    if ! cyrus_debs_cached; then
        echo "install-deps: the Cyrus packages in $ARCHIVES do not match apt's lists" >&2
        exit 1
    fi
fi

# Every INN program looks the host name up once at start.
if [ $want_inn = 1 ] && ! getent hosts "$(hostname)" >/dev/null; then
    echo "127.0.0.1 $(hostname)" | $SUDO tee -a /etc/hosts >/dev/null
fi
exit 0
