#!/bin/bash
# kestrum-find against the three real servers of the tests (INN, leafnode, Cyrus), each
# started here on free loopback ports with the tests' groups: rows found and wall time for
# every way (default, --counts, --estimated) and a few texts. Needs root (it starts servers).
#
# Run by hand (not in CI): bench/servers.sh [KESTRUM_FIND] [REPEATS]
#   KESTRUM_FIND  default build/src/cli/kestrum-find
#   REPEATS       default 5; each time is the median
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
FIND=${1:-$ROOT/build/src/cli/kestrum-find}
REPEATS=${2:-5}

. "$HERE/common.sh"
[ -x "$FIND" ] || die "no kestrum-find at $FIND (build it, or pass its path)"
[ "$(id -u)" -eq 0 ] || die "must run as root: it starts INN, leafnode and Cyrus"

WORK=$(mktemp -d /tmp/kestrum-servers.XXXXXX)
STARTED=()
cleanup() {
    local entry
    for entry in "${STARTED[@]}"; do
        "$ROOT/scripts/${entry%%:*}-server.sh" stop "${entry#*:}" >/dev/null 2>&1 || true
    done
    rm -rf "$WORK"
}
trap cleanup EXIT

INN_PORT=$(free_port)
"$ROOT/scripts/inn-server.sh" start "$WORK/inn" "$INN_PORT" "$ROOT/tests/inn/groups.tsv" >/dev/null
STARTED+=("inn:$WORK/inn")
LEAF_PORT=$(free_port)
"$ROOT/scripts/leafnode-server.sh" start "$WORK/leafnode" "$LEAF_PORT" "$ROOT/tests/servers/groups.tsv" >/dev/null
STARTED+=("leafnode:$WORK/leafnode")
CYRUS_PORT=$(free_port)
CYRUS_IMAP=$((CYRUS_PORT + 1))
"$ROOT/scripts/cyrus-server.sh" start "$WORK/cyrus" "$CYRUS_PORT" "$CYRUS_IMAP" "$ROOT/tests/servers/groups.tsv" >/dev/null
STARTED+=("cyrus:$WORK/cyrus")

# Cyrus counts a group only for a reader who has logged in: its password goes in a netrc.
mkdir -m 700 "$WORK/home"
printf 'machine 127.0.0.1 login reader password %s\n' \
    "$(sed -n 's/^password //p' "$WORK/cyrus/credentials")" >"$WORK/home/.netrc"
chmod 600 "$WORK/home/.netrc"

run() { # SERVER PORT WAY TEXT: prints "rows milliseconds"
    local extra=() times=() rows=0 t0 t1 i home=$HOME
    [ "$1" = cyrus ] && extra=(--user reader --plain-login) && home=$WORK/home
    [ -n "$3" ] && extra+=("$3")
    for ((i = 0; i < REPEATS; i++)); do
        t0=$(date +%s%N)
        rows=$(HOME=$home "$FIND" --server 127.0.0.1 --port "$2" --profile /nonexistent/k.INI \
            --format tsv "${extra[@]}" -- "$4" 2>/dev/null | wc -l)
        t1=$(date +%s%N)
        times+=($(((t1 - t0) / 1000000)))
    done
    echo "$rows $(median "${times[@]}")"
}

printf '%-9s %-12s %-12s %6s %8s\n' server way text rows ms
for server in inn:$INN_PORT leafnode:$LEAF_PORT cyrus:$CYRUS_PORT; do
    for way in "" --counts --estimated; do
        for text in "" linux "linux,comp"; do
            read -r rows ms < <(run "${server%%:*}" "${server#*:}" "$way" "$text")
            printf '%-9s %-12s %-12s %6s %8s\n' "${server%%:*}" "${way:-default}" "${text:-(all)}" "$rows" "$ms"
        done
    done
done
