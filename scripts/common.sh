# Shell helpers the scripts share (POSIX sh), sourced as . "$ROOT/scripts/common.sh".
# shellcheck disable=SC2034 # the variables are for the scripts that source this

# What runs a command as root: nothing for root itself, else sudo; SUDO_ENV also keeps the
# caller's environment (the tests' and the sanitizers' settings).
if [ "$(id -u)" -eq 0 ]; then
    SUDO="" SUDO_ENV=""
else
    SUDO="sudo" SUDO_ENV="sudo -E"
fi

# apt-get as root, asking nothing, waiting for another apt that holds the lock.
APT="$SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600"

# What start_xvfb and make_wine_prefix started, for stop_wine_and_xvfb.
XVFB_PID="" WINE_PREFIX_MADE=""

# Starts a private Xvfb with screen 0 of size $2 (e.g. 1024x768x24), its log and display
# number kept in folder $1. Xvfb picks a free display itself and writes its number to fd 3,
# so parallel runs never meet. Sets XVFB_PID and exports DISPLAY; fails when Xvfb does not
# start within 10 s.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "$2" -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$1/display" ] && break
        sleep 0.1
    done
    [ -s "$1/display" ] || { echo "Xvfb did not start: $(cat "$1/xvfb.log")" >&2; return 1; }
    DISPLAY=":$(head -1 "$1/display")"
    export DISPLAY
}

# Makes a fresh 64-bit Wine prefix in $1 and exports it with Wine's settings for the tests:
# no debug output, and neither Mono nor Gecko (the program needs no .NET and no HTML view),
# which Wine would otherwise offer to install. Returns once the prefix is ready.
make_wine_prefix() {
    WINE_PREFIX_MADE=$1
    WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES
    wineserver -k 2>/dev/null || true # a server of an earlier run of this prefix
    rm -rf "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1
    wineserver -w
}

# Ends only what this run started: the wineserver of the prefix make_wine_prefix made (never
# one of a WINEPREFIX the caller had set) and the Xvfb start_xvfb started, by pid.
stop_wine_and_xvfb() {
    if [ -n "${WINE_PREFIX_MADE:-}" ]; then
        WINEPREFIX=$WINE_PREFIX_MADE wineserver -k 2>/dev/null || true
    fi
    if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
}
