#!/bin/bash
# Times kestrum-find's fast search of every group against a bare client doing the same one
# LIST COUNTS, on a private INN server of 10,000 and then 100,000 synthetic groups, and the
# estimated search once on 10,000. Both run against the same server, interleaved, so both
# see the same server state; each time is the median of REPEATS runs.
#
# Run by hand as root (not in CI): bench/run.sh [KESTRUM_FIND] [REPEATS]
#   KESTRUM_FIND  default build/src/cli/kestrum-find
#   REPEATS       default 7
#   KESTRUM_BENCH_PORT  environment: the port for INN (default: a free one in 21190-21290)
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
FIND=${1:-$ROOT/build/src/cli/kestrum-find}
REPEATS=${2:-7}
INN=$ROOT/scripts/inn-server.sh

. "$HERE/common.sh"
[ -x "$FIND" ] || die "no kestrum-find at $FIND (build it, or pass its path)"
case "$REPEATS" in ''|*[!0-9]*|0) die "REPEATS must be a positive number" ;; esac
[ "$(id -u)" -eq 0 ] || die "run as root: it starts INN"

WORK=$(mktemp -d /tmp/kestrum-bench.XXXXXX)
# innd runs as news and must reach its directory inside.
chmod 755 "$WORK"
SERVER=""
cleanup() {
    if [ -n "$SERVER" ]; then "$INN" stop "$SERVER" >/dev/null 2>&1 || true; fi
    rm -rf "$WORK"
}
trap cleanup EXIT

g++ -O2 -std=c++20 -o "$WORK/bare_client" "$HERE/bare_client.cpp"

# Microseconds one run of the command takes, its output discarded.
time_us() {
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000))
}

ms() { awk -v us="$1" 'BEGIN { printf "%.1f ms", us / 1000 }'; }

# "MEDIAN ms (MIN-MAX)" of the microsecond times given.
ms_spread() {
    local lo hi
    read -r lo hi < <(spread "$@")
    awk -v med="$(median "$@")" -v lo="$lo" -v hi="$hi" \
        'BEGIN { printf "%.1f ms (%.1f-%.1f)", med / 1000, lo / 1000, hi / 1000 }'
}

bench_groups() {
    local n=$1 port dir groups rows bytes med_find med_bare
    local -a t_find=() t_bare=()
    port=${KESTRUM_BENCH_PORT:-$(free_port)}
    dir=$WORK/inn-$n
    groups=$WORK/groups-$n.tsv
    "$INN" gen "$n" >"$groups"
    SERVER=$dir
    "$INN" start "$dir" "$port" "$groups"

    local -a find=("$FIND" --server 127.0.0.1 --port "$port" --profile /nonexistent/kestrum.ini
        --timeout 10000 --counts --format tsv)
    # One untimed run each: the check that both see every group, and warm caches.
    rows=$("${find[@]}" '' | wc -l)
    read -r bytes _ < <("$WORK/bare_client" "$port")
    [ "$rows" -eq "$(wc -l <"$groups")" ] || die "kestrum-find listed $rows groups of $(wc -l <"$groups")"

    for _ in $(seq "$REPEATS"); do
        t_find+=("$(time_us "${find[@]}" '')")
        t_bare+=("$(time_us "$WORK/bare_client" "$port")")
    done
    med_find=$(median "${t_find[@]}")
    med_bare=$(median "${t_bare[@]}")
    echo "$n groups ($bytes bytes of LIST COUNTS), median of $REPEATS (smallest-largest):"
    echo "  kestrum-find --counts  $(ms_spread "${t_find[@]}")"
    echo "  bare client            $(ms_spread "${t_bare[@]}")"
    awk -v a="$med_find" -v b="$med_bare" 'BEGIN { printf "  ratio                  %.2f\n", a / b }'

    if [ "$n" -eq 10000 ]; then
        local -a est=("$FIND" --server 127.0.0.1 --port "$port" --profile /nonexistent/kestrum.ini
            --timeout 10000 --estimated --format tsv)
        # LIST ACTIVE names every group: one GROUP command each.
        local t0 t1
        t0=$(date +%s%N)
        rows=$("${est[@]}" '' | wc -l)
        t1=$(date +%s%N)
        echo "  kestrum-find --estimated, once ($rows groups): $(ms $(((t1 - t0) / 1000)))"
    fi

    "$INN" stop "$dir" >/dev/null
    SERVER=""
}

bench_groups 10000
bench_groups 100000
